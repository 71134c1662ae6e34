# A compiled catalog's bytes as the C++ function NAME in OUT: cmake -DMO=... -DOUT=... -DNAME=...
file(READ ${MO} hex HEX)
string(REGEX REPLACE "(..)" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUT}
  "#include \"messages/catalogs.h\"\n"
  "namespace tickwell {\n"
  "std::string_view ${NAME}() {\n"
  "  static constexpr char kBytes[] = {${bytes}};\n"
  "  return {kBytes, sizeof kBytes};\n"
  "}\n"
  "}  // namespace tickwell\n")
