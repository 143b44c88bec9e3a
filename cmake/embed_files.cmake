# Writes OUT, a C++ source holding the bytes of each file of FILES (a list
# separated by "|") under its own name, for the programs to carry inside
# them: the example configuration and printer definitions that kv -i puts
# into a new data folder.
string(REPLACE "|" ";" file_list "${FILES}")
set(body "")
set(entries "")
set(n 0)
foreach(f ${file_list})
  get_filename_component(name ${f} NAME)
  file(READ ${f} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const unsigned char kFile${n}[] = {\n    ${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", kFile${n}, ${size}},\n")
  math(EXPR n "${n} + 1")
endforeach()
file(WRITE ${OUT}.tmp
     "// Made by the build from the files of examples/; not edited by hand.\n"
     "#include \"shell/example_files.h\"\n\n"
     "namespace kv {\n\nnamespace {\n\n${body}\n"
     "const ExampleFile kFiles[] = {\n${entries}};\n\n}  // namespace\n\n"
     "std::span<const ExampleFile> example_files() {\n  return kFiles;\n}\n\n"
     "}  // namespace kv\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
