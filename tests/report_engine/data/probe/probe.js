// Over the report adapter's lists: the constants, the last value of every
// enumeration and set, the classes scripts create, the members of the
// report's objects, datasets, engine and outline, the functions and the
// program-wide variables. Summary1 shows what was gathered.
var s, o, sl, w, v, a, st, g, j, b, ds, rows;

function P(x)
{
  s = s + VarToStr(x) + " ";
}

function RowBefore(Sender)
{
  rows = rows + 1;
  if (rows == 1)
  {
    P(Engine.FreeSpace > 0);
    Engine.AddAnchor("first");
    P(Engine.GetAnchorPage("first"));
    Outline.AddItem("row");
    Outline.LevelUp();
    Outline.LevelRoot();
    P(MasterData1.Overflow);
  }
}

function SummaryBefore(Sender)
{
  P(rows);
  Summary1.Text = s;
}

s = "";
P(zd01cm); P(zd1cm); P(zd01in); P(zd1in); P(zd1CharX); P(zd1CharY);
P(clTransparent); P(crHand); P(crZoom); P(crFormat);
P(smMaxHeight); P(smWhenOverlapped); P(dmSimplex); P(baHidden); P(fsDouble); P(ftBottom); P(haBlock);
P(vaCenter); P(rfDontDelete); P(skDiagonal2); P(pbNoEmail); P(zmManyPages); P(ppEven); P(fsx15cpi);
P(rbCurrent); P(reCount); P(fftBoolean); P(fkBoolean); P(ftGlass); P(pmScale); P(vsPrint);
P(hkCustom); P(simReThrow); P(foHorizontalMirror);

w = new TWideStrings();
w.Add("b"); w.Insert(1, "c"); w.Insert(0, "a"); w.Delete(1); P(w.Count); P(w[0] + w[1]); w.Free();
v = new TzdVariables(); v["x"] = 5; P(v["x"]); v.Free();
a = new TzdArray(); a["k"] = "y"; P(a["k"]); a.Free();
st = new TzdStyles(Report); st.Add.Name = "S1"; P(st.Find("S1").Name); P(st.Count); st.Free();
g = new TPNGObject(); P(g.ClassName); P(g.Width); g.Free();
j = new TJPEGImage(); P(j.ClassName); j.Free();
o = Report.Preview; P(o == nil);
b = new TBitmap(); b.Canvas.CopyMode = 0x00660046; P(b.Canvas.CopyMode); b.Free();

ds = Report.GetDataset("zdDBDataset1");
ds.Open(); ds.First();
P(ds.RecordCount); P(ds.FieldsCount); P(ds.HasField("kod")); P(ds.Value["kod"]);
ds.Next(); P(ds.DisplayText["kod"]); P(ds.RecNo); P(ds.IsBlobField("kod"));
ds.Prior(); P(ds.Eof);
sl = new TStringList(); ds.GetFieldList(sl); P(sl.IndexOf("kod") >= 0); sl.Free();

P(Page1.FindObject("Title1").Name); P(Title1.AbsLeft); P(Title1.Lines.Count);
Title1.TagStr = "tag"; P(Title1.TagStr); P(Title1.CalcHeight > 0); P(Title1.CalcWidth > 0);
Title1.Hyperlink.Kind = hkAnchor; P(Title1.Hyperlink.Kind);
ReportTitle1.AlignChildren();
P(Report.Calc("1 + 2")); P(Report.Terminated); P(Report.EngineOptions.NewSilentMode);
P(DayOf(EncodeDate(2021, 7, 10))); P(MonthOf(EncodeDate(2021, 7, 10))); P(YearOf(EncodeDate(2021, 7, 10)));
zdGlobalVariables["g"] = 7; P(zdGlobalVariables["g"]);
try
{
  Engine.NewPage();
}
except
{
  P(ExceptionClassName);
}
rows = 0;
