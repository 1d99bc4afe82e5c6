# Writes OUT: a C++ table of every file under ROOT, keyed by its path
# relative to ROOT (host, "/", path), in sorted order, bytes as hex literals.
# Only fixture mode reads them, so they go in a section of their own that the
# release link places apart from the constants start-up reads (type-names.ld).
file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/*)
list(SORT files)
set(body "")
set(index 0)
set(entries "")
foreach(name IN LISTS files)
  file(READ ${ROOT}/${name} hex HEX)
  file(SIZE ${ROOT}/${name} size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "[[gnu::section(\".rodata.fixtures\")]] const char k${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", std::string_view(k${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUT}.tmp "// Generated from app/fixtures/web; do not edit.
#include \"fixtures/fixture_files.hpp\"

namespace pellix::detail {
namespace {
${body}}  // namespace

const std::array<FixtureFile, ${index}> kFixtureFiles = {{
${entries}}};

}  // namespace pellix::detail
")
file(RENAME ${OUT}.tmp ${OUT})
