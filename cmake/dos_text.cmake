# Copies the text file INPUT to OUTPUT with DOS line ends (CR LF):
#   cmake -DINPUT=LICENSE -DOUTPUT=LICENSE.txt -P dos_text.cmake
file(READ ${INPUT} Text)
string(REPLACE "\r\n" "\n" Text "${Text}")
string(REPLACE "\n" "\r\n" Text "${Text}")
file(WRITE ${OUTPUT} "${Text}")
