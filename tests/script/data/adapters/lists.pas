// Over the platform adapters' lists: constants of every table, the last
// value of every enumeration and set, every class that scripts create, and
// the members whose names are keywords of some language
var o: TObject; sl: TStringList; l: TList; ms: TMemoryStream; doc: TzsXMLDocument;
    mem: TMemIniFile; b: TBitmap; mf: TMetafile; f: TForm; btn: TButton; s: String; i: Integer;
begin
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

  o := TObject.Create; Print(o.ClassName); o.Free;
  o := TPersistent.Create; Print(o.ClassName); o.Free;
  o := TList.Create; Print(o.ClassName); o.Free;
  o := TStringList.Create; Print(o.ClassName); o.Free;
  o := TMemoryStream.Create; Print(o.ClassName); o.Free;
  o := TComponent.Create(nil); Print(o.ClassName); o.Free;
  o := TzsXMLItem.Create; Print(o.ClassName); o.Free;
  o := TzsXMLDocument.Create; Print(o.ClassName); o.Free;
  o := TMemIniFile.Create(''); Print(o.ClassName); o.Free;
  o := TOpenDialog.Create(nil); Print(o.ClassName); o.Free;
  o := TSaveDialog.Create(nil); Print(o.ClassName); o.Free;
  o := TColorDialog.Create(nil); Print(o.ClassName); o.Free;
  o := TFontDialog.Create(nil); Print(o.ClassName); o.Free;
  o := TPrintDialog.Create(nil); Print(o.ClassName); o.Free;
  o := TPrinterSetupDialog.Create(nil); Print(o.ClassName); o.Free;
  o := TFont.Create; Print(o.ClassName); o.Free;
  o := TPen.Create; Print(o.ClassName); o.Free;
  o := TBrush.Create; Print(o.ClassName); o.Free;
  o := TCanvas.Create; Print(o.ClassName); o.Free;
  o := TBitmap.Create; Print(o.ClassName); o.Free;
  mf := TMetafile.Create; Print(mf.ClassName);
  o := TMetafileCanvas.Create(mf, 0); Print(o.ClassName); o.Free;
  mf.Free;
  o := TGroupBox.Create(nil); Print(o.ClassName); o.Free;
  o := TLabel.Create(nil); Print(o.ClassName); o.Free;
  o := TEdit.Create(nil); Print(o.ClassName); o.Free;
  o := TMemo.Create(nil); Print(o.ClassName); o.Free;
  o := TComboBox.Create(nil); Print(o.ClassName); o.Free;
  o := TCheckBox.Create(nil); Print(o.ClassName); o.Free;
  o := TRadioButton.Create(nil); Print(o.ClassName); o.Free;
  o := TListBox.Create(nil); Print(o.ClassName); o.Free;
  o := TScrollBox.Create(nil); Print(o.ClassName); o.Free;
  o := TDataModule.Create(nil); Print(o.ClassName); o.Free;

  sl := TStringList.Create;
  sl.Add('b'); sl.Add('a');
  sl.Sorted := True;
  Print(sl.Find('b', i)); Print(i);
  sl.Delete(0);
  Print(sl.Strings[0] + sl[0]);
  sl.Free;
  l := TList.Create;
  l.Add(nil); l.Items[0] := l;
  Print(l.IndexOf(l)); l.Delete(0); Print(l.Count);
  l.Free;
  ms := TMemoryStream.Create;
  ms.Write('abcd', 4); ms.Position := 0;
  Print(ms.Read(s, 10)); Print(s);
  ms.Free;
  doc := TzsXMLDocument.Create;
  doc.Root.Name := 'r';
  doc.Root.FindItem('c').Prop['x'] := '1';
  Print(doc.Root.Items[0].Name + doc.Root[0].Prop['x']);
  doc.Free;
  mem := TMemIniFile.Create('');
  mem.WriteString('S', 'k', 'v');
  Print(mem.ReadString('S', 'k', ''));
  mem.Free;
  Print(MessageDlg('?', mtConfirmation, [mbYes, mbNo], 0) = mrNo);

  b := TBitmap.Create;
  Print(b.Canvas.CopyMode);
  b.Canvas.CopyMode := $008800C6;
  Print(b.Canvas.CopyMode);
  try
    b.Canvas.CopyMode := $00123456;
  except
    Print(ExceptionMessage);
  end;
  b.Free;

  f := TForm.Create(nil);
  btn := TButton.Create(f);
  btn.Parent := f;
  btn.SetBounds(1, 2, 30, 20);
  Print(btn.Left + btn.Top + btn.Width);
  Print(f.Visible);
  f.Show; Print(f.Visible);
  f.Close; Print(f.Visible);
  f.Free;
  Application.ProcessMessages;
  Print(Application.ExeName <> '');
end.
