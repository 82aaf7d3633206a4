{ A form shown by a script: Position centres it on the screen (the offscreen
  screen is 800 x 800) whether it is shown or shown modally; OnDestroy hands
  the handler the form itself however the form goes (freed, freed with its
  owner, or freed by its own close with caFree). }
var f, g: TForm;

procedure Destroyed(Sender: TObject);
begin
  Print('destroyed ' + TForm(Sender).Caption + ': ' + Sender.ClassName + ' ' + VarToStr(Sender is TForm) + ' ' +
    VarToStr(Sender = f));
end;

procedure Shown(Sender: TObject);
begin
  Print(Format('shown %s at %d,%d', [TForm(Sender).Caption, TForm(Sender).Left, TForm(Sender).Top]));
  TForm(Sender).ModalResult := mrOk;
end;

procedure Closed(Sender: TObject; var Action: TCloseAction);
begin
  Action := caFree;
end;

function MakeForm(Caption: String; Position: TPosition): TForm;
begin
  Result := TForm.Create(nil);
  Result.Caption := Caption;
  Result.SetBounds(10, 20, 300, 200);
  Result.Position := Position;
  Result.OnDestroy := 'Destroyed';
end;

begin
  f := MakeForm('screen', poScreenCenter);
  f.Show;
  Print(Format('%d,%d %dx%d', [f.Left, f.Top, f.Width, f.Height]));
  f.Free;

  f := MakeForm('desktop', poDesktopCenter);
  f.OnShow := 'Shown';
  Print(f.ShowModal);
  f.Free;

  f := MakeForm('designed', poDesigned);
  f.Show;
  Print(Format('%d,%d', [f.Left, f.Top]));
  g := TForm.Create(f);
  g.Caption := 'owned';
  g.OnDestroy := 'Destroyed';
  f.Free;

  f := MakeForm('closed', poScreenCenter);
  f.OnClose := 'Closed';
  f.Show;
  f.Close;
  Application.ProcessMessages;
  Print('end');
end.
