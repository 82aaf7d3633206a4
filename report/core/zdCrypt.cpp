/*
 * Encrypts and decrypts report streams with AES-128-CBC through OpenSSL and keeps the password
 * prompt that the report's crypter uses. A password becomes a key by taking its 1250 code-page
 * bytes as hexadecimal text and cutting or zero-filling that text to 16 bytes. The stream
 * functions add a signature before the ciphertext and check for it when reading. TzdCrypt moves
 * data between a caller's stream and its work stream through cryptDecryptToWork and
 * cryptEncryptWork.
 */
#include "zdCrypt.h"

#include "CodePage.h"
#include "Exceptions.h"
#include "Streams.h"
#include "SysUtils.h"
#include "TypeInfo.h"

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kBlockSize = 16;
constexpr int kKeyBits = 128;
const QByteArray kSignature = QByteArrayLiteral("rij");

// Set by setPasswordPrompt; while it is non-null, askUserPassword uses it ahead of the report's
// windows.
zd::PasswordPrompt g_passwordPrompt = nullptr;

[[noreturn]] void raise(const char* message)
{
    throw plat::Exception(QString::fromLatin1(message));
}

struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

QByteArray keyBytes(const QString& keyHex)
{
    return QByteArray::fromHex(zdNormalizeKeyHex(keyHex, kKeyBits).toLatin1());
}

// Runs AES-128-CBC over whole blocks, without padding of its own.
QByteArray runCipher(const QByteArray& data, const QString& keyHex, bool encrypt)
{
    const QByteArray key = keyBytes(keyHex);
    // The initialisation vector is all zero bytes for every message.
    const unsigned char iv[kBlockSize] = {};
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr,
                             reinterpret_cast<const unsigned char*>(key.constData()), iv, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        raise("Key error.");
    const char* failure = encrypt ? "EnCrypt error." : "DeCrypt error.";
    // One block of spare room covers whatever the cipher produces at its final step; with padding
    // off, the total must equal the input size or the call fails.
    QByteArray out(data.size() + kBlockSize, Qt::Uninitialized);
    int produced = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &produced,
                         reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size())) != 1
        || EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + produced, &tail) != 1
        || produced + tail != data.size())
        raise(failure);
    out.truncate(produced + tail);
    return out;
}

} // namespace

QString zdNormalizeKeyHex(const QString& hexKey, int bits)
{
    // A bits value of zero or less gives an empty key. For 128 bits, "ABC" is padded to "ABC0" and
    // gives the bytes AB C0 followed by 14 zero bytes.
    const int count = bits > 0 ? bits / 8 : 0;
    QString hex = hexKey;
    if (hex.size() % 2 != 0)
        hex += u'0';
    QByteArray key(count, '\0');
    // A pair that is not hexadecimal ends the key; the rest stays zero.
    for (int i = 0; i < count && 2 * i + 1 < hex.size(); ++i) {
        const int hi = plat::HexDigitValue(hex[2 * i]);
        const int lo = plat::HexDigitValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0)
            break;
        key[i] = static_cast<char>(hi * 16 + lo);
    }
    return QString::fromLatin1(key.toHex().toUpper());
}

QString zdPasswordToKey(const QString& password)
{
    // For example, the password "abc" gives the hex "616263", so the key is those three bytes
    // followed by 13 zero bytes; characters after the 16th byte are not used.
    return zdNormalizeKeyHex(QString::fromLatin1(plat::unicodeToCp1250(password).toHex().toUpper()), kKeyBits);
}

QByteArray zdEncryptString(const QByteArray& data, const QString& keyHex)
{
    // Pads with blanks up to a whole number of blocks: 20 bytes become 32. Empty data is not
    // padded and gives empty ciphertext.
    QByteArray padded = data;
    const qsizetype rest = padded.size() % kBlockSize;
    if (rest != 0)
        padded.append(kBlockSize - rest, ' ');
    return runCipher(padded, keyHex, true);
}

QByteArray zdDecryptString(const QByteArray& data, const QString& keyHex)
{
    // The key is checked first, as the cipher's set-up comes first.
    keyBytes(keyHex);
    // Blank padding added on encryption is not removed from the plain text returned here.
    if (data.isEmpty() || data.size() % kBlockSize != 0)
        raise("Wrong message length.");
    return runCipher(data, keyHex, false);
}

void zdEncryptStream(plat::TStream& source, plat::TStream& dest, const QString& password)
{
    // The whole source is encrypted from its start, whatever its position was.
    source.SetPosition(0);
    const QByteArray cipher = zdEncryptString(source.readAll(), zdPasswordToKey(password));
    dest.WriteBuffer(kSignature.constData(), kSignature.size());
    dest.WriteBuffer(cipher.constData(), cipher.size());
}

void zdDecryptStream(plat::TStream& source, plat::TStream& dest, const QString& password)
{
    const QByteArray data = source.readAll();
    // Data without the signature is copied to dest unchanged.
    if (!data.startsWith(kSignature)) {
        dest.WriteBuffer(data.constData(), data.size());
        return;
    }
    const QByteArray plain = zdDecryptString(data.mid(kSignature.size()), zdPasswordToKey(password));
    dest.WriteBuffer(plain.constData(), plain.size());
}

namespace zd {

void setPasswordPrompt(PasswordPrompt prompt)
{
    g_passwordPrompt = prompt;
}

bool askUserPassword(QString& password)
{
    password.clear();
    // When an installed prompt is present, the report's windows are not asked.
    if (g_passwordPrompt)
        return g_passwordPrompt(password);
    // The report's windows show the password form, which hides what is
    // typed; without them nobody can be asked.
    if (TzdReportWindows* windows = zdReportWindows())
        return windows->AskPassword(password);
    return false;
}

QString askPassword(const QString& key)
{
    // A non-empty key is returned as the password without asking anyone.
    if (!key.isEmpty())
        return key;
    QString password;
    if (askUserPassword(password))
        return password;
    return {};
}

void cryptEncryptWork(plat::TStream& work, plat::TStream& dest, const QString& key)
{
    zdEncryptStream(work, dest, key);
}

bool cryptDecryptToWork(plat::TStream& source, plat::TStream& work, const QString& key, QString* usedPassword)
{
    // The three bytes are only peeked: the position is put back so that zdDecryptStream sees the
    // signature. A source shorter than three bytes counts as not encrypted.
    const qint64 start = source.Position();
    char head[3] = {};
    const qint64 got = source.Read(head, 3);
    source.SetPosition(start);
    bool encrypted = false;
    if (got == 3 && QByteArrayView(head, 3) == kSignature) {
        const QString password = askPassword(key);
        if (usedPassword)
            *usedPassword = password;
        zdDecryptStream(source, work, password);
        encrypted = true;
    }
    work.SetPosition(0);
    return encrypted;
}

} // namespace zd

// ---------------------------------------------------------------------------
// Crypter component

PLAT_DEFINE_CLASS(TzdCrypt, c) {}

TzdCrypt::TzdCrypt(plat::TComponent* AOwner)
    : TzdCustomCrypter(AOwner, StaticClass())
{
}

TzdCrypt::~TzdCrypt() = default;

bool TzdCrypt::Decrypt(plat::TStream& Source, const QString& Key)
{
    QString used;
    const bool encrypted = zd::cryptDecryptToWork(Source, WorkStream(), Key, &used);
    // The used password is recorded only when the source was actually encrypted.
    if (encrypted)
        SetUsedPassword(used);
    return encrypted;
}

void TzdCrypt::Encrypt(plat::TStream& Dest, const QString& Key)
{
    zd::cryptEncryptWork(WorkStream(), Dest, Key);
}

QString TzdCrypt::AskPassword(const QString& Key) const
{
    return zd::askPassword(Key);
}
