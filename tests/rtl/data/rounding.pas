{ The rounding table of Format_test: Free Pascal's (3.2.2, x86-64, extended
  values) output of each value through FormatFloat (P), Format (F) and
  FloatToStrF (S), with explicit settings. Its output is rounding.expected:
    fpc rounding.pas && ./rounding > rounding.expected
  The values avoid the few layouts in which Free Pascal differs from the
  platform apart from rounding (exponents of %g, a sign on a zero). }
program rounding;
{$mode objfpc}{$H+}
uses SysUtils;
var
  fs: TFormatSettings;
const
  Values: array[0..17] of string = ('2.675', '1.005', '1.115', '0.125', '-2.675', '1234.565',
    '0.045', '10.235', '8.345', '99.995', '0.5', '1.5', '2.5', '1.0049', '-1.005',
    '12345.675', '0.000125', '0.0001');
  Pictures: array[0..4] of string = ('0.00', '#,##0.00', '0', '0.000', '0.00E+00');
  Formats: array[0..6] of string = ('%.2f', '%2.2f', '%.2n', '%2.2n', '%.2m', '%.3e', '%.6g');
var
  i, j: Integer;
  e: Extended;
  code: Integer;
begin
  fs := DefaultFormatSettings;
  fs.DecimalSeparator := '.';
  fs.ThousandSeparator := ',';
  fs.CurrencyString := '$';
  fs.CurrencyFormat := 0;
  fs.NegCurrFormat := 0;
  fs.CurrencyDecimals := 2;
  for i := Low(Values) to High(Values) do
  begin
    Val(Values[i], e, code);
    for j := Low(Pictures) to High(Pictures) do
      WriteLn('P|', Pictures[j], '|', Values[i], '|', FormatFloat(Pictures[j], e, fs));
    for j := Low(Formats) to High(Formats) do
      WriteLn('F|', Formats[j], '|', Values[i], '|', Format(Formats[j], [e], fs));
    WriteLn('S|fixed 15 2|', Values[i], '|', FloatToStrF(e, ffFixed, 15, 2, fs));
    WriteLn('S|number 15 2|', Values[i], '|', FloatToStrF(e, ffNumber, 15, 2, fs));
    WriteLn('S|exponent 3 2|', Values[i], '|', FloatToStrF(e, ffExponent, 3, 2, fs));
    WriteLn('S|general 3 0|', Values[i], '|', FloatToStrF(e, ffGeneral, 3, 0, fs));
  end;
end.
