[playlist]
File1=one.mp3
Title1=One
File2=
File3=sub\three.mp3
NumberOfEntries=3
Version=2
