{ Script procedures and functions nest up to 1,000 calls deep; the next
  call stops with "Stack overflow", which try ... except catches, and after
  which the whole depth is there again. Uncaught, it ends the script. }
var deepest: Integer;

procedure Down(n, limit: Integer);
begin
  deepest := n;
  if n < limit then
    Down(n + 1, limit);
end;

function Sum(n: Integer): Integer;
begin
  if n = 0 then
    Result := 0
  else
    Result := n + Sum(n - 1);
end;

begin
  Down(1, 1000);
  Print(deepest);
  try
    Down(1, 1001);
  except
    Print(ExceptionClassName + ': ' + ExceptionMessage);
  end;
  Print(deepest);
  Print(Sum(999));
  try
    Print(Sum(1000));
  except
    Print(ExceptionMessage);
  end;
  Down(1, 1000);
  Print(deepest);
  Down(1, 5000);
  Print('not reached');
end.
