{ Every copy mode of a canvas: a picture of two pixels drawn over known
  pixels with a known brush. The first pixel is $CCCCCC over $AAAAAA with
  the brush $F0F0F0, where each byte of the result is the operation's truth
  table; the second is green over red. A code that is no copy mode is
  refused. }
var src, dst: TBitmap;

procedure TryMode(Name: String; Mode: Integer);
begin
  dst.Canvas.Pixels[0, 0] := $AAAAAA;
  dst.Canvas.Pixels[1, 0] := clRed;
  dst.Canvas.Brush.Color := $F0F0F0;
  dst.Canvas.CopyMode := Mode;
  dst.Canvas.Draw(0, 0, src);
  Print(Format('%s %.6x %.6x %.8x', [Name, dst.Canvas.Pixels[0, 0], dst.Canvas.Pixels[1, 0],
    dst.Canvas.CopyMode]));
end;

begin
  src := TBitmap.Create;
  src.Width := 2;
  src.Height := 1;
  src.Canvas.Pixels[0, 0] := $CCCCCC;
  src.Canvas.Pixels[1, 0] := clLime;
  dst := TBitmap.Create;
  dst.Width := 2;
  dst.Height := 1;
  TryMode('SRCCOPY', $00CC0020);
  TryMode('SRCPAINT', $00EE0086);
  TryMode('SRCAND', $008800C6);
  TryMode('SRCINVERT', $00660046);
  TryMode('SRCERASE', $00440328);
  TryMode('NOTSRCCOPY', $00330008);
  TryMode('NOTSRCERASE', $001100A6);
  TryMode('MERGECOPY', $00C000CA);
  TryMode('MERGEPAINT', $00BB0226);
  TryMode('PATCOPY', $00F00021);
  TryMode('PATPAINT', $00FB0A09);
  TryMode('PATINVERT', $005A0049);
  TryMode('DSTINVERT', $00550009);
  TryMode('BLACKNESS', $00000042);
  TryMode('WHITENESS', $00FF0062);
  try
    dst.Canvas.CopyMode := $00123456;
  except
    Print(ExceptionClassName + ': ' + ExceptionMessage);
  end;
  Print(Format('%.8x', [dst.Canvas.CopyMode]));
  src.Free;
  dst.Free;
end.
