// A value past 256 MB stops its statement with a message naming the line
var s, t, i, a, sl, ms;
// (the program starts here)
s = "ab";
try {
  for (i = 1; i <= 40; i++)
    s = s + s;
  // the loop ends
} except {
  Print(ExceptionClassName + ": " + ExceptionMessage);
}
Print(Length(s));
// two texts joined
t = "x";
try {
  t = s + t;
} except {
  Print(ExceptionMessage);
}
Print(Length(t));
// a text given its length
t = "";
try {
  SetLength(t, 200000000);
} except {
  Print(ExceptionMessage);
}
Print(Length(t));
// an array
s = "";
try {
  a = VarArrayCreate([0, 20000000], varVariant);
} except {
  Print(ExceptionMessage);
}
a = VarArrayCreate([0, 999999], varVariant); Print(Length(a));
// a string list
SetLength(t, 30000000); sl = new TStringList();
try {
  sl.Add(t); sl.Add(t); sl.Add(t); sl.Add(t); sl.Add(t); sl.Add(t);
} except {
  Print(ExceptionMessage);
}
Print(sl.Count); sl.Free();
// a memory stream written far past its end
ms = new TMemoryStream(); ms.Position = 300000000;
try {
  ms.Write("x", 1);
} except {
  Print(ExceptionMessage);
}
Print(ms.Size); ms.Free();
Print("done");
