' Controls with their items and lines, a modal form, and a bitmap drawn
' through its canvas and saved; objects are assigned with Set
Dim F As TForm, L As TListBox, C As TComboBox, M As TMemo
Dim sl, B As TBitmap, P As TPen
Set F = New TForm(Nil)
Set L = New TListBox(F)
Set L.Parent = F
Set C = TComboBox.Create(F)
Set C.Parent = F
Set M = New TMemo(F)
Set M.Parent = F
L.Items.Add("Alfa")
L.Items.Add("Beta")
L.Items.Insert(0, "Nula")
Print(L.Items.Count)
Print(L.Items[2])
Print(L.Items.IndexOf("Beta"))
L.ItemIndex = 1
Print(L.Items[L.ItemIndex])
Set sl = New TStringList
sl.Add("X")
sl.Add("Y")
Set C.Items = sl
sl.Add("Z")
Print(C.Items.Count)
C.Items.Assign(L.Items)
Print(C.Items.CommaText)
sl.Assign(C.Items)
Print(sl.Count)
M.Lines.Add("a")
M.Lines.Add("b c")
Print(M.Lines.Count)
Print(M.Lines.CommaText)
Print(F.ShowModal)
Print(F.ModalResult)
F.Free
sl.Free

Set B = New TBitmap
B.Width = 20
B.Height = 10
Print(B.Width)
Print(B.Height)
B.Canvas.Brush.Color = clRed
B.Canvas.Pen.Color = clBlue
B.Canvas.Rectangle(0, 0, 6, 6)
Set P = New TPen
P.Color = clLime
Set B.Canvas.Pen = P
P.Free
B.Canvas.MoveTo(10, 0)
B.Canvas.LineTo(10, 10)
B.Canvas.Font.Size = 14
Print(B.Canvas.Font.Size)
Print(B.Canvas.Pixels[2, 2])
Print(B.Canvas.Pixels[0, 0])
Print(B.Canvas.Pixels[10, 5])
Print(B.Canvas.Pixels[15, 5])
B.SaveToFile("drawn.bmp")
B.Free
