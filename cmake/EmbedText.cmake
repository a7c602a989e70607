# Writes the file INPUT as the C++ string constant NAME into OUTPUT, so a
# source that generated C also holds is kept in one place, word for word.
file(READ ${INPUT} text)
file(WRITE ${OUTPUT} "// Generated from the core's sources; do not edit.\nextern const char* const ${NAME};\nconst char* const ${NAME} = R\"C(${text})C\";\n")
