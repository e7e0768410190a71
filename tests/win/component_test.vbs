' The component as a VBScript host sees it: created by its ProgID, called by name, byte
' arrays changed in place, run-time errors through Err. Argument: an empty folder to work
' in. The last line says how many checks passed and failed.
Option Explicit

Dim passed, failed, o, fso, folder
passed = 0
failed = 0

Sub Check(what, ok)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAILED: " & what
  End If
End Sub

Set o = CreateObject("Skarnel.clsDecryption")
Set fso = CreateObject("Scripting.FileSystemObject")
folder = WScript.Arguments(0)

Const kKey = "Correct-Horse-7-Battery"
Const kPcc = "second string"

' A fresh object.
Check "fresh status", o.KesmoReturnValue = 0 And o.KesmoReturnString = ""
Check "fresh flags", o.AbortKesmoRun = False And o.cse = 0

' Texts both ways, with the armour check's result in cse.
Dim texts, t, message, back
' Chr goes through the host's code page, Windows-1252 here: Chr(128) is the euro sign.
texts = Array("Hello, world", "Gr" & Chr(252) & Chr(223) & "e " & Chr(128), _
              String(3000, "x") & vbCrLf & "end", "")
For Each t In texts
  o.cse = 0
  message = o.EncDataSym(t, kKey, kPcc)
  Check "encrypt status " & Len(t), o.KesmoReturnValue = 0 And o.KesmoReturnString = ""
  Check "a message differs from its text " & Len(t), message <> t
  Check "no armour " & Len(t), o.CheckKesmoText(message) = 0
  ' As for an armoured message: the filler of an empty text comes back empty.
  o.cse = 1
  back = o.DecDataSym(message, kKey, kPcc)
  Check "decrypt status " & Len(t), o.KesmoReturnValue = 0
  Check "round trip " & Len(t), back = t
Next
Dim armoured
armoured = "--- BEGIN KESMO MESSAGE ---" & vbCrLf & "Version: KESMO v1.0.3" & vbCrLf & _
           o.EncDataSym("armoured", kKey, kPcc) & vbCrLf & "--- END OF MESSAGE ---"
Check "armour valid", o.CheckKesmoText(armoured) = 1
Check "armour missing", o.CheckKesmoText("plain words") = 0
Check "armour incomplete", o.CheckKesmoText("--- BEGIN KESMO MESSAGE ---" & vbCrLf & "x") = 3
o.cse = 0
message = o.EncDataSym("secret", kKey, kPcc)
back = o.DecDataSym(message, kKey & "x", kPcc)
Check "wrong key: status 33", o.KesmoReturnValue = 33
Check "wrong key: its message", o.KesmoReturnString = "Failed decoding the text (Error 33)"
Check "wrong key: the input back", back = message
back = o.EncDataSym("text", "abc", kPcc)
Check "short key: status 3", o.KesmoReturnValue = 3 And back = "text"
o.cse = 2
o.DecDataSym message, kKey, kPcc
Check "bad version: status 10", o.KesmoReturnValue = 10
o.cse = 0

' Byte arrays in place: an array of Variants, encrypted and decrypted with the key set anew.
Dim bytes(5), i
For i = 0 To 5
  bytes(i) = i * 40
Next
Function Untouched(b)
  Dim j
  Untouched = True
  For j = 0 To 5
    If b(j) <> j * 40 Then Untouched = False
  Next
End Function
o.SetKey kKey, kPcc
o.EncodeByteArray bytes
Check "encrypted in place", Not Untouched(bytes)
Check "elements are Bytes", TypeName(bytes(0)) = "Byte"
o.SetKey kKey, kPcc
o.DecodeByteArray bytes
Check "decrypted in place", Untouched(bytes)

' Files: encrypt and decrypt through KesmoFile, the source kept (Target differs).
Dim plainName, encryptedName, result, stream, content
plainName = folder & "\report.txt"
content = "line one" & vbCrLf & "line two " & String(500, "z")
Set stream = fso.CreateTextFile(plainName, True)
stream.Write content
stream.Close
Check "plain file", o.CheckKesmoFile(plainName) = 0
result = o.KesmoFile(plainName, folder & "\sealed.txt", kKey, kPcc)
encryptedName = folder & "\sealed.zqk"
Check "encrypt file status", o.KesmoReturnValue = 0
Check "encrypted file name", result = encryptedName
Check "encrypted file exists", o.FileExist(encryptedName)
Check "encrypted file recognised", o.CheckKesmoFile(encryptedName) = 1
Check "source kept", fso.FileExists(plainName)
result = o.KesmoFile(encryptedName, folder & "\opened.zqk", kKey, kPcc)
Check "decrypt file status", o.KesmoReturnValue = 0
Check "decrypted file name", result = folder & "\opened.txt"
Check "decrypted content", fso.OpenTextFile(folder & "\opened.txt").ReadAll() = content
result = o.KesmoFile(folder & "\missing.txt", folder & "\missing.txt", kKey, kPcc)
Check "missing source: status 4", o.KesmoReturnValue = 4
Check "missing source: its message", o.KesmoReturnString = "Source file not found (Error 4)"
Check "missing source: the name back", result = folder & "\missing.txt"
result = o.KesmoFile(encryptedName, folder & "\wrong.zqk", kKey & "!", kPcc)
Check "wrong key on a file", o.KesmoReturnValue <> 0 And Not fso.FileExists(folder & "\wrong.txt")

' Key and name helpers.
Check "valid key", o.IsValidKey(kKey)
Check "short key", Not o.IsValidKey("abcd")
Check "repeated key", Not o.IsValidKey("abcabcabcabc")
Check "quality of a refused key", o.KeyQuality("abcd") = 0
Check "quality of a good key", o.KeyQuality(kKey) > 50 And o.KeyQuality(kKey) <= 100
Check "GetFileExt", o.GetFileExt("C:\data\Report.TXT") = "txt"
Check "CutFileExt", o.CutFileExt("C:\data\Report.TXT") = "C:\data\Report"
Check "GetFilePath", o.GetFilePath("C:\data\Report.TXT") = "C:\data\"
Check "CutFilePath", o.CutFilePath("C:\data\Report.TXT") = "Report.TXT"
Check "TrimText", o.TrimText(vbTab & " a b " & vbCrLf) = "a b"
Check "FileExist of a missing file", Not o.FileExist(folder & "\none.txt")
o.RandomFeed 12.5, 40
Check "names ignore letter case", o.trimtext(" x ") = "x" And o.KESMORETURNVALUE = o.KesmoReturnValue

' Errors: the run-time's through Err, with number, source and description, and those of
' the dispatch interface. Each check reads Err before it runs.
Dim undimensioned()
On Error Resume Next
o.EncodeByteArray undimensioned
Check "never-dimensioned array: 9", Err.Number = 9
Err.Clear
o.SetKey "", "p"
Check "empty key for SetKey: 11", Err.Number = 11
Check "error source", Err.Source = "Skarnel"
Check "error description", Err.Description = "Division by zero"
Err.Clear
o.cse = 40000
Check "property overflow: 6", Err.Number = 6
Err.Clear
o.cse = "many"
Check "text for an Integer: 13", Err.Number = 13
Err.Clear
o.NoSuchMember
Check "unknown member: 438", Err.Number = 438
Err.Clear
o.TrimText "a", "b"
Check "argument count: 450", Err.Number = 450
Err.Clear
o.TrimText = 1
Check "a put on a method: 438", Err.Number = 438
Err.Clear
On Error GoTo 0

WScript.Echo passed & " passed, " & failed & " failed"
