[playlist]
NumberOfEntries=99999999
File1=x.mp3
