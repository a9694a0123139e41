[playlist]
NumberOfEntries=2
File1=C:\Music\a.mp3
Title1=A
Length1=-1
File2=../b.wma
Version=2
