// A template of 10,000 objects opened in the designer window while the
// print service is slow (it takes connections and does not answer): the
// waits for it let the windows paint, but never from inside a paint, where
// a second paint would draw into the device being painted (Qt's "recursive
// repaint", then a paint device without engine and a crash).

#include "WindowFixture.h"

#include "zdInspector.h"

#include <cups/cups.h>

#include <QApplication>
#include <QDockWidget>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

// Counts the paint events delivered while another widget is still inside
// its own, and the warnings Qt gives for painting inside a paint.
struct NestedPaints : QObject {
    int nested = 0;
    static inline QStringList warnings;
    QtMessageHandler previous = nullptr;

    NestedPaints()
    {
        qApp->installEventFilter(this);
        warnings.clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& Text) {
            if (Text.contains(QLatin1String("Recursive repaint")) || Text.contains(QLatin1String("engine == 0")))
                warnings << Text;
        });
    }
    ~NestedPaints() override
    {
        qInstallMessageHandler(previous);
        qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint)
            for (QWidget* w : QApplication::allWidgets())
                if (w != Watched && w->testAttribute(Qt::WA_WState_InPaintEvent))
                    ++nested;
        return false;
    }
};

struct LargeTemplate : windowtest::Window {
    // A print service that takes connections (the system queues them) and
    // never answers.
    int silent = -1;

    void SetUp() override
    {
        const QByteArray socketPath = dir.filePath(QStringLiteral("cups.sock")).toUtf8();
        silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(silent, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(size_t(socketPath.size()), sizeof(address.sun_path));
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(silent, 64), 0);
        cupsSetServer(socketPath.constData());
    }
    void TearDown() override
    {
        cupsSetServer(nullptr);
        if (silent >= 0)
            ::close(silent);
    }

    // 100 data bands of 100 memos each.
    void makeLargeTemplate()
    {
        TzdReportPage* page = templatePages();
        page->SetPaperFormat(9, 210, 297);
        int n = 0;
        for (int b = 0; b < 100; ++b) {
            auto* band = new TzdMasterData(&report);
            band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
            band->SetParent(page);
            band->SetBounds(0, 20 + b * 60, 700, 40);
            for (int i = 0; i < 99; ++i) {
                auto* memo = new TzdMemoView(&report);
                memo->SetName(QStringLiteral("Memo%1").arg(++n));
                memo->SetParent(band);
                memo->SetBounds((i % 10) * 70, (i / 10) * 3, 60, 3);
                memo->SetText(QStringLiteral("M%1").arg(n));
            }
        }
        ASSERT_GE(report.AllObjects().size(), 10000u);
    }
};

} // namespace

TEST_F(LargeTemplate, OpensWhileThePrintServiceIsSilentWithoutPaintingInsideAPaint)
{
    makeLargeTemplate();
    NestedPaints paints;
    open();
    // The page chosen: the inspector draws its paper's name.
    model().SetSelection({model().CurrentPage});
    form->syncFromModel();
    auto* insp = dynamic_cast<TzdObjectInspector*>(child<QDockWidget>("zdObjectInspector")->widget());
    ASSERT_NE(insp, nullptr);
    ASSERT_GE(insp->FindRow(QStringLiteral("PaperSize")), 0);
    form->repaint();
    QTest::qWait(200);
    EXPECT_EQ(paints.nested, 0);
    EXPECT_TRUE(NestedPaints::warnings.isEmpty()) << qPrintable(NestedPaints::warnings.join(u'\n'));
}
