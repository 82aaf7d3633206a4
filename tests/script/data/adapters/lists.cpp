// Over the platform adapters' lists: constants of every table, the last
// value of every enumeration and set, every class that scripts create, and
// the members whose names are keywords of some language
TObject o; TStringList sl; TList l; TMemoryStream ms; TzsXMLDocument doc;
// Every variable is declared before the single statement block. o holds each created object in
// turn, while mf is kept apart because the metafile canvas below is created from it.
TMemIniFile mem; TBitmap b; TMetafile mf; TForm f; TButton btn; string s; int i;
{
  // Each Print writes one line. The test compares the whole output with lists.expected, so adding,
  // removing or reordering any Print changes what that file must hold.
  Print(fmCreate); Print(soFromEnd);
  Print(clMedGray); Print(clWindowText); Print(clNone); Print(clDefault);
  Print(mrYesToAll); Print(crSizeAll); Print(crSize); Print(crHandPoint);
  Print(bsSizeToolWin); Print(VK_NUMPAD9); Print(VK_F12); Print(VK_SCROLL); Print(taCenter);

  Print(dupError); Print(poLandscape);
  Print(ofEnableSizing); Print(fsComboBox); Print(cdAnyColor); Print(fdApplyButton); Print(fdBoth);
  Print(prPageNums); Print(poDisablePrintToFile); Print(mtCustom); Print(mbHelp);
  Print(fsStrikeout); Print(fpFixed); Print(psInsideFrame); Print(pmNotXor); Print(bsDiagCross);
  Print(ssDouble); Print(alClient); Print(mbMiddle); Print(akBottom); Print(bvSpace); Print(tlBottom);
  Print(ecLowerCase); Print(ssBoth); Print(csOwnerDrawVariable); Print(cbGrayed); Print(lbOwnerDrawVariable);
  Print(wsMaximized); Print(fsStayOnTop); Print(biHelp); Print(poDesktopCenter); Print(caMinimize);

  // Each class is created, has its ClassName printed and is freed on the same line, so no object
  // outlives its line. Classes that take an owner are given nil.
  o = new TObject; Print(o.ClassName); o.Free;
  o = new TPersistent; Print(o.ClassName); o.Free;
  o = new TList; Print(o.ClassName); o.Free;
  o = new TStringList; Print(o.ClassName); o.Free;
  o = new TMemoryStream; Print(o.ClassName); o.Free;
  o = new TComponent(nil); Print(o.ClassName); o.Free;
  o = new TzsXMLItem; Print(o.ClassName); o.Free;
  o = new TzsXMLDocument; Print(o.ClassName); o.Free;
  o = new TMemIniFile(""); Print(o.ClassName); o.Free;
  o = new TOpenDialog(nil); Print(o.ClassName); o.Free;
  o = new TSaveDialog(nil); Print(o.ClassName); o.Free;
  o = new TColorDialog(nil); Print(o.ClassName); o.Free;
  o = new TFontDialog(nil); Print(o.ClassName); o.Free;
  o = new TPrintDialog(nil); Print(o.ClassName); o.Free;
  o = new TPrinterSetupDialog(nil); Print(o.ClassName); o.Free;
  o = new TFont; Print(o.ClassName); o.Free;
  o = new TPen; Print(o.ClassName); o.Free;
  o = new TBrush; Print(o.ClassName); o.Free;
  o = new TCanvas; Print(o.ClassName); o.Free;
  o = new TBitmap; Print(o.ClassName); o.Free;
  // The canvas is created from mf, so mf is freed only after the canvas has been freed.
  mf = new TMetafile; Print(mf.ClassName);
  o = new TMetafileCanvas(mf, 0); Print(o.ClassName); o.Free;
  mf.Free;
  o = new TGroupBox(nil); Print(o.ClassName); o.Free;
  o = new TLabel(nil); Print(o.ClassName); o.Free;
  o = new TEdit(nil); Print(o.ClassName); o.Free;
  o = new TMemo(nil); Print(o.ClassName); o.Free;
  o = new TComboBox(nil); Print(o.ClassName); o.Free;
  o = new TCheckBox(nil); Print(o.ClassName); o.Free;
  o = new TRadioButton(nil); Print(o.ClassName); o.Free;
  o = new TListBox(nil); Print(o.ClassName); o.Free;
  o = new TScrollBox(nil); Print(o.ClassName); o.Free;
  o = new TDataModule(nil); Print(o.ClassName); o.Free;

  sl = new TStringList;
  sl.Add("b"); sl.Add("a");
  // Sorted is set after both adds, so Find works on the order a, b and sets i to 1. Delete(0) then
  // removes a, leaving b for both the Strings[0] read and the default-index read.
  sl.Sorted = True;
  Print(sl.Find("b", i)); Print(i);
  sl.Delete(0);
  Print(sl.Strings[0] + sl[0]);
  sl.Free;
  l = new TList;
  // The nil placeholder is replaced through Items with the list itself. IndexOf(l) therefore finds
  // it at 0, and after Delete the Count is 0.
  l.Add(nil); l.Items[0] = l;
  Print(l.IndexOf(l)); l.Delete(0); Print(l.Count);
  l.Free;
  ms = new TMemoryStream;
  // Four bytes are written and the position is rewound. Read asks for 10, so the printed result
  // shows how many it actually got, and s holds only those bytes.
  ms.Write("abcd", 4); ms.Position = 0;
  Print(ms.Read(s, 10)); Print(s);
  ms.Free;
  doc = new TzsXMLDocument;
  doc.Root.Name = "r";
  // The root has no children yet. The Items[0] read on the next line therefore depends on FindItem
  // having added the child c that carries x.
  doc.Root.FindItem("c").Prop["x"] = "1";
  Print(doc.Root.Items[0].Name + doc.Root[0].Prop["x"]);
  doc.Free;
  mem = new TMemIniFile("");
  // WriteString and ReadString use the same section and key, so the read returns v rather than the
  // empty default.
  mem.WriteString("S", "k", "v");
  Print(mem.ReadString("S", "k", ""));
  mem.Free;
  // The dialog's answer comes from the single answer the test hands zsrun for this program.
  Print(MessageDlg("?", mtConfirmation, [mbYes, mbNo], 0) == mrNo);

  b = new TBitmap;
  // CopyMode is printed before and after a value the canvas accepts. The other value is assigned
  // inside try, so if it raises, its message is printed and the program continues.
  Print(b.Canvas.CopyMode);
  b.Canvas.CopyMode = 0x008800C6;
  Print(b.Canvas.CopyMode);
  try
  {
    b.Canvas.CopyMode = 0x00123456;
  }
  except
  {
    Print(ExceptionMessage);
  }
  b.Free;

  // The button is owned by the form and parented to it, so freeing the form also frees the button.
  // SetBounds(1, 2, 30, 20) makes the printed sum 1 + 2 + 30 = 33.
  f = new TForm(nil);
  btn = new TButton(f);
  btn.Parent = f;
  btn.SetBounds(1, 2, 30, 20);
  Print(btn.Left + btn.Top + btn.Width);
  // Visible is printed before Show, after Show and after Close, following the form through each
  // state.
  Print(f.Visible);
  f.Show; Print(f.Visible);
  f.Close; Print(f.Visible);
  f.Free;
  // Messages are processed after the form has been freed. ExeName is only checked to be non-empty.
  Application.ProcessMessages;
  Print(Application.ExeName != "");
}
