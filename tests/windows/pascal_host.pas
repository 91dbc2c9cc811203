{ A Windows host of albers.dll written as Pascal hosts are: it declares the
  two procedures through the shipped Albers unit (stdcall, external
  'albers.dll', bound by the loader at start-up) and calls them point by
  point.  It starts in the floating-point state Delphi programs start in
  (x87: invalid, division by zero and overflow unmasked, 64-bit precision;
  SSE: the same three unmasked), and in that state
    - compares every row of the shared set with the native Linux build,
      bit for bit, and reports the worst distance;
    - calls a degenerate cone with every exception unmasked through the
      math unit's SetExceptionMask: NaN out and no exception;
    - calls each procedure in a long loop and checks the stack pointer
      comes back where it was (a stdcall callee removes its 60 bytes);
  then calls the whole set in every host state of MODES_FILE and checks
  the bits stay those of the start-up state and that the x87 control and
  status words and MXCSR come back as the host left them.
  The program is written in the syntax common to Free Pascal's default,
  objfpc and delphi modes; the test compiles it as it stands and with
  each mode's directive at its top, never with -M, so the shipped unit
  must set its own mode.
  Usage: pascal_host REFERENCE_FILE MODES_FILE }
program pascal_host;

{$asmmode att}

uses
  Math, Albers;

const
  { x87 status-word bits a call must give back: the six flags, stack
    fault, error summary and the stack top. }
  X87StatusKept = $38FF;
  { Delphi's start-up state: Default8087CW and DefaultMXCSR. }
  DelphiX87Control = $1332;
  DelphiMxcsr = $1900;
  LoopCalls = 200000;

type
  TCase = record
    Inverse: Boolean;
    U, V, Lat0, Lon0, Lat1, Lat2: Double;
    Ellipsoid: LongInt;
    Ref1, Ref2: QWord;   { native results }
    Got1, Got2: QWord;   { this host's, in the start-up state }
  end;
  { The protected-mode fnstenv image (28 bytes in 32- and 64-bit code). }
  TX87Env = packed record
    Control, Reserved1, Status, Reserved2: Word;
    Rest: array[0..19] of Byte;
  end;
  TFpState = record
    X87Control, X87Status: Word;
    Mxcsr: LongWord;
  end;

var
  Cases: array of TCase;
  Failures: Integer = 0;
  WorstUlps: QWord = 0;
  WorstMetres: Double = 0;
  WorstDegrees: Double = 0;

function IStr(N: Int64): string;
begin
  Str(N, Result);
end;

procedure Fail(const What: string);
begin
  Inc(Failures);
  WriteLn('FAIL ', What);
end;

{ --- the host's floating-point state, read and set on both units --- }

procedure StoreX87Env(var E: TX87Env); assembler; nostackframe;
asm
{$ifdef CPUI386}
  fnstenv (%eax)
  fldenv (%eax)      { fnstenv masked every exception: put them back }
{$else}
  fnstenv (%rcx)
  fldenv (%rcx)
{$endif}
end;

procedure LoadX87Env(const E: TX87Env); assembler; nostackframe;
asm
{$ifdef CPUI386}
  fldenv (%eax)
{$else}
  fldenv (%rcx)
{$endif}
end;

function X87Status: Word; assembler; nostackframe;
asm
  fnstsw %ax
end;

function StackPointer: PtrUInt; assembler; nostackframe;
asm
{$ifdef CPUI386}
  movl %esp, %eax
{$else}
  movq %rsp, %rax
{$endif}
end;

function ReadFp: TFpState;
begin
  Result.X87Control := Get8087CW;
  Result.X87Status := X87Status;
  Result.Mxcsr := GetMXCSR;
end;

{ Sets the x87 control word and raised flags, and MXCSR with its flags. }
procedure WriteFp(Control, Flags: Word; Mxcsr: LongWord);
var
  E: TX87Env;
begin
  asm
    fnclex
  end;
  StoreX87Env(E);
  E.Control := Control;
  E.Status := (E.Status and not Word($3F)) or (Flags and $3F);
  LoadX87Env(E);
  SetMXCSR(Mxcsr);
end;

function SameFp(const A, B: TFpState): Boolean;
begin
  SameFp := (A.X87Control = B.X87Control) and (A.Mxcsr = B.Mxcsr) and
    ((A.X87Status and X87StatusKept) = (B.X87Status and X87StatusKept));
end;

function FpText(const S: TFpState): string;
begin
  FpText := 'x87 control ' + HexStr(S.X87Control, 4) + ' status ' + HexStr(S.X87Status, 4) +
    ', MXCSR ' + HexStr(S.Mxcsr, 4);
end;

{ --- bits --- }

function Bits(D: Double): QWord;
begin
  Move(D, Result, SizeOf(Result));
end;

function FromBits(B: QWord): Double;
begin
  Move(B, Result, SizeOf(Result));
end;

function IsNaNBits(B: QWord): Boolean;
begin
  IsNaNBits := ((B shr 52) and $7FF = $7FF) and (B and $FFFFFFFFFFFFF <> 0);
end;

{ Distance in units in the last place, over the ordered line of doubles. }
function UlpDistance(A, B: QWord): QWord;
var
  IA, IB: Int64;
begin
  IA := Int64(A);
  IB := Int64(B);
  if IA < 0 then IA := Low(Int64) - IA;
  if IB < 0 then IB := Low(Int64) - IB;
  if IA > IB then UlpDistance := QWord(IA - IB) else UlpDistance := QWord(IB - IA);
end;

{ --- the shared set --- }

{ Takes the next blank-separated word off the front of Line. }
function NextWord(var Line: string): string;
var
  P: Integer;
begin
  while (Line <> '') and (Line[1] in [' ', #9]) do Delete(Line, 1, 1);
  P := 1;
  while (P <= Length(Line)) and not (Line[P] in [' ', #9]) do Inc(P);
  NextWord := Copy(Line, 1, P - 1);
  Delete(Line, 1, P - 1);
end;

function HexField(var Line: string): QWord;
var
  Code: Integer;
  Field: string;
begin
  Field := NextWord(Line);
  Val('$' + Field, Result, Code);
  if (Code <> 0) or (Field = '') then Fail('bad hexadecimal field "' + Field + '"');
end;

function IntField(var Line: string): LongInt;
var
  Code: Integer;
  Field: string;
begin
  Field := NextWord(Line);
  Val(Field, Result, Code);
  if (Code <> 0) or (Field = '') then Fail('bad integer field "' + Field + '"');
end;

procedure ReadCases(const FileName: string);
var
  F: Text;
  Line: string;
  N: Integer;
begin
  Assign(F, FileName);
  Reset(F);
  N := 0;
  SetLength(Cases, 16384);
  while not Eof(F) do
  begin
    ReadLn(F, Line);
    if Line = '' then Continue;
    if N = Length(Cases) then SetLength(Cases, 2 * N);
    if IntField(Line) <> N then Fail('reference file: rows out of order');
    with Cases[N] do
    begin
      Ref1 := HexField(Line);
      Ref2 := HexField(Line);
      Inverse := IntField(Line) <> 0;
      U := FromBits(HexField(Line));
      V := FromBits(HexField(Line));
      Lat0 := FromBits(HexField(Line));
      Lon0 := FromBits(HexField(Line));
      Lat1 := FromBits(HexField(Line));
      Lat2 := FromBits(HexField(Line));
      Ellipsoid := IntField(Line);
    end;
    Inc(N);
  end;
  Close(F);
  SetLength(Cases, N);
end;

procedure Call(const C: TCase; var R1, R2: Double);
begin
  if C.Inverse then
    ALBinv(C.U, C.V, R1, R2, C.Lat0, C.Lon0, C.Lat1, C.Lat2, C.Ellipsoid)
  else
    ALB(C.U, C.V, R1, R2, C.Lat0, C.Lon0, C.Lat1, C.Lat2, C.Ellipsoid);
end;

{ Every result must carry the native bits, NaN included, as in the C host;
  the distance is reported too, so a failure shows its size. }
procedure CompareWithNative(Row: Integer; Inverse: Boolean; Got, Ref: QWord);
var
  Ulps: QWord;
  AbsDiff: Double;
begin
  { Only where the bits differ: equal infinities would subtract to an
    invalid operation, which traps in the start-up state. }
  if (Got <> Ref) and not IsNaNBits(Ref) and not IsNaNBits(Got) then
  begin
    Ulps := UlpDistance(Got, Ref);
    if Ulps > WorstUlps then WorstUlps := Ulps;
    AbsDiff := Abs(FromBits(Got) - FromBits(Ref));
    if Inverse then
    begin
      if AbsDiff > WorstDegrees then WorstDegrees := AbsDiff;
    end
    else if AbsDiff > WorstMetres then WorstMetres := AbsDiff;
  end;
  if Got <> Ref then
    Fail('row ' + IStr(Row) + ': native ' + HexStr(Ref, 16) + ', here ' + HexStr(Got, 16));
end;

{ --- the passes --- }

procedure StartupPass;
var
  Row: Integer;
  R1, R2: Double;
begin
  for Row := 0 to High(Cases) do
  begin
    Call(Cases[Row], R1, R2);
    Cases[Row].Got1 := Bits(R1);
    Cases[Row].Got2 := Bits(R2);
    CompareWithNative(Row, Cases[Row].Inverse, Cases[Row].Got1, Cases[Row].Ref1);
    CompareWithNative(Row, Cases[Row].Inverse, Cases[Row].Got2, Cases[Row].Ref2);
  end;
end;

{ Parallels symmetric about the equator give a cone constant of zero:
  both results NaN, and with every exception unmasked no trap. }
procedure DegenerateConeUnmasked;
var
  Saved: TFPUExceptionMask;
  X, Y, Lat, Lon: Double;
begin
  Saved := GetExceptionMask;
  SetExceptionMask([]);
  ALB(45, 10, X, Y, 10, 0, 20, -20, ALB_KRASSOVSKY1940);
  ALBinv(1000, -2000, Lat, Lon, 10, 0, -45, 45, ALB_WGS84);
  SetExceptionMask(Saved);
  if not (IsNaNBits(Bits(X)) and IsNaNBits(Bits(Y)) and IsNaNBits(Bits(Lat)) and
          IsNaNBits(Bits(Lon))) then
    Fail('degenerate cone with exceptions unmasked: not NaN');
end;

procedure StackStaysBalanced;
var
  Before: PtrUInt;
  I: Integer;
  X, Y: Double;
begin
  Before := StackPointer;
  for I := 1 to LoopCalls do
    ALB(55.7558, 37.6173, X, Y, 0, 100, 52, 64, ALB_KRASSOVSKY1940);
  if StackPointer <> Before then Fail('ALB loop moved the stack pointer');
  Before := StackPointer;
  for I := 1 to LoopCalls do
    ALBinv(-3374132.7, 7295224.8, X, Y, 0, 100, 52, 64, ALB_KRASSOVSKY1940);
  if StackPointer <> Before then Fail('ALBinv loop moved the stack pointer');
end;

procedure HostModesPass(const FileName: string);
var
  F: Text;
  Line, Name: string;
  Control, Flags: Word;
  Mxcsr: LongWord;
  Startup, SetState, After, FirstBadState: TFpState;
  Row, WrongBits, WrongState, Modes: Integer;
  R1, R2: Double;
begin
  Startup := ReadFp;
  Modes := 0;
  Assign(F, FileName);
  Reset(F);
  while not Eof(F) do
  begin
    ReadLn(F, Line);
    if (Line = '') or (Line[1] = '#') then Continue;
    Name := NextWord(Line);
    Control := Word(HexField(Line));
    Flags := Word(HexField(Line));
    Mxcsr := LongWord(HexField(Line));
    WriteLn('host mode ', Name);
    Flush(Output);
    WrongBits := 0;
    WrongState := 0;
    WriteFp(Control, Flags, Mxcsr);
    SetState := ReadFp;
    FirstBadState := SetState;
    for Row := 0 to High(Cases) do
    begin
      Call(Cases[Row], R1, R2);
      After := ReadFp;
      if not SameFp(After, SetState) then
      begin
        if WrongState = 0 then FirstBadState := After;
        Inc(WrongState);
        WriteFp(Control, Flags, Mxcsr);
      end;
      { Compared as integers: no floating-point instruction in this state. }
      if (PQWord(@R1)^ <> Cases[Row].Got1) or (PQWord(@R2)^ <> Cases[Row].Got2) then
        Inc(WrongBits);
    end;
    WriteFp(Startup.X87Control, 0, Startup.Mxcsr);
    if (WrongBits <> 0) or (WrongState <> 0) then
      Fail('mode ' + Name + ': ' + IStr(WrongBits) + ' rows with other bits, ' +
        IStr(WrongState) + ' rows changed the state (set ' + FpText(SetState) +
        '; after a call ' + FpText(FirstBadState) + ')');
    Inc(Modes);
  end;
  Close(F);
  if Modes = 0 then Fail('no host modes in ' + FileName);
  WriteLn(Modes, ' host modes');
end;

begin
  if ParamCount < 2 then
  begin
    WriteLn('usage: pascal_host REFERENCE_FILE MODES_FILE');
    Halt(2);
  end;
  WriteFp(DelphiX87Control, 0, DelphiMxcsr);
  ReadCases(ParamStr(1));
  StartupPass;
  DegenerateConeUnmasked;
  StackStaysBalanced;
  HostModesPass(ParamStr(2));
  WriteLn(Length(Cases), ' rows: worst ', WorstUlps, ' ulps, ', WorstMetres, ' m, ',
    WorstDegrees, ' deg from the native build');
  if Failures <> 0 then
  begin
    WriteLn('FAILED');
    Halt(1);
  end;
  WriteLn('passed');
end.
