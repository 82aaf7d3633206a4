' A value past 256 MB stops its statement with a message naming the line
Dim s, t, i, a, sl, ms
' (the program starts here)
s = "ab"
Try
  For i = 1 To 40
    s = s + s
  Next
Catch
  Print(ExceptionClassName + ": " + ExceptionMessage)
End Try
Print(Length(s))
' two texts joined
t = "x"
Try
  t = s + t
Catch
  Print(ExceptionMessage)
End Try
Print(Length(t))
' a text given its length
t = ""
Try
  SetLength(t, 200000000)
Catch
  Print(ExceptionMessage)
End Try
Print(Length(t))
' an array
s = ""
Try
  a = VarArrayCreate([0, 20000000], varVariant)
Catch
  Print(ExceptionMessage)
End Try
a = VarArrayCreate([0, 999999], varVariant) : Print(Length(a))
' a string list
SetLength(t, 30000000) : sl = New TStringList
Try
  sl.Add(t) : sl.Add(t) : sl.Add(t) : sl.Add(t) : sl.Add(t) : sl.Add(t)
Catch
  Print(ExceptionMessage)
End Try
Print(sl.Count) : sl.Free
' a memory stream written far past its end
ms = New TMemoryStream : ms.Position = 300000000
Try
  ms.Write("x", 1)
Catch
  Print(ExceptionMessage)
End Try
Print(ms.Size) : ms.Free
Print("done")
