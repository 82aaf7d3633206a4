' Over the platform adapters' lists: constants of every table, the last
' value of every enumeration and set, every class that scripts create, and
' the members whose names are keywords of some language
Dim o, sl, l, ms, doc, mem, b, mf, f, btn, s, i
Print(fmCreate) : Print(soFromEnd)
Print(clMedGray) : Print(clWindowText) : Print(clNone) : Print(clDefault)
Print(mrYesToAll) : Print(crSizeAll) : Print(crSize) : Print(crHandPoint)
Print(bsSizeToolWin) : Print(VK_NUMPAD9) : Print(VK_F12) : Print(VK_SCROLL) : Print(taCenter)

Print(dupError) : Print(poLandscape)
Print(ofEnableSizing) : Print(fsComboBox) : Print(cdAnyColor) : Print(fdApplyButton) : Print(fdBoth)
Print(prPageNums) : Print(poDisablePrintToFile) : Print(mtCustom) : Print(mbHelp)
Print(fsStrikeout) : Print(fpFixed) : Print(psInsideFrame) : Print(pmNotXor) : Print(bsDiagCross)
Print(ssDouble) : Print(alClient) : Print(mbMiddle) : Print(akBottom) : Print(bvSpace) : Print(tlBottom)
Print(ecLowerCase) : Print(ssBoth) : Print(csOwnerDrawVariable) : Print(cbGrayed) : Print(lbOwnerDrawVariable)
Print(wsMaximized) : Print(fsStayOnTop) : Print(biHelp) : Print(poDesktopCenter) : Print(caMinimize)

o = New TObject : Print(o.ClassName) : o.Free
o = New TPersistent : Print(o.ClassName) : o.Free
o = New TList : Print(o.ClassName) : o.Free
o = New TStringList : Print(o.ClassName) : o.Free
o = New TMemoryStream : Print(o.ClassName) : o.Free
o = New TComponent(nil) : Print(o.ClassName) : o.Free
o = New TzsXMLItem : Print(o.ClassName) : o.Free
o = New TzsXMLDocument : Print(o.ClassName) : o.Free
o = New TMemIniFile("") : Print(o.ClassName) : o.Free
o = New TOpenDialog(nil) : Print(o.ClassName) : o.Free
o = New TSaveDialog(nil) : Print(o.ClassName) : o.Free
o = New TColorDialog(nil) : Print(o.ClassName) : o.Free
o = New TFontDialog(nil) : Print(o.ClassName) : o.Free
o = New TPrintDialog(nil) : Print(o.ClassName) : o.Free
o = New TPrinterSetupDialog(nil) : Print(o.ClassName) : o.Free
o = New TFont : Print(o.ClassName) : o.Free
o = New TPen : Print(o.ClassName) : o.Free
o = New TBrush : Print(o.ClassName) : o.Free
o = New TCanvas : Print(o.ClassName) : o.Free
o = New TBitmap : Print(o.ClassName) : o.Free
mf = New TMetafile : Print(mf.ClassName)
o = New TMetafileCanvas(mf, 0) : Print(o.ClassName) : o.Free
mf.Free
o = New TGroupBox(nil) : Print(o.ClassName) : o.Free
o = New TLabel(nil) : Print(o.ClassName) : o.Free
o = New TEdit(nil) : Print(o.ClassName) : o.Free
o = New TMemo(nil) : Print(o.ClassName) : o.Free
o = New TComboBox(nil) : Print(o.ClassName) : o.Free
o = New TCheckBox(nil) : Print(o.ClassName) : o.Free
o = New TRadioButton(nil) : Print(o.ClassName) : o.Free
o = New TListBox(nil) : Print(o.ClassName) : o.Free
o = New TScrollBox(nil) : Print(o.ClassName) : o.Free
o = New TDataModule(nil) : Print(o.ClassName) : o.Free

sl = New TStringList
sl.Add("b") : sl.Add("a")
sl.Sorted = True
Print(sl.Find("b", i)) : Print(i)
sl.Delete(0)
Print(sl.Strings[0] + sl[0])
sl.Free
l = New TList
l.Add(nil) : l.Items[0] = l
Print(l.IndexOf(l)) : l.Delete(0) : Print(l.Count)
l.Free
ms = New TMemoryStream
ms.Write("abcd", 4) : ms.Position = 0
Print(ms.Read(s, 10)) : Print(s)
ms.Free
doc = New TzsXMLDocument
doc.Root.Name = "r"
doc.Root.FindItem("c").Prop["x"] = "1"
Print(doc.Root.Items[0].Name + doc.Root[0].Prop["x"])
doc.Free
mem = New TMemIniFile("")
mem.WriteString("S", "k", "v")
Print(mem.ReadString("S", "k", ""))
mem.Free
Print(MessageDlg("?", mtConfirmation, [mbYes, mbNo], 0) = mrNo)

b = New TBitmap
Print(b.Canvas.CopyMode)
b.Canvas.CopyMode = 0x008800C6
Print(b.Canvas.CopyMode)
Try
  b.Canvas.CopyMode = 0x00123456
Catch
  Print(ExceptionMessage)
End Try
b.Free

f = New TForm(nil)
btn = New TButton(f)
btn.Parent = f
btn.SetBounds(1, 2, 30, 20)
Print(btn.Left + btn.Top + btn.Width)
Print(f.Visible)
f.Show : Print(f.Visible)
f.Close : Print(f.Visible)
f.Free
Application.ProcessMessages
Print(Application.ExeName <> "")
