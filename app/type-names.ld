/* Read-only data that start-up never reads goes after the constants it does
   read, in output sections of their own, since the kernel maps a file in
   64 KiB blocks around each page fault: in among the read constants, these
   filled blocks it mapped whole.
   - The names of the types behind run-time type information. The native
     layer's come first, next to the read constants: its widget casts compare
     them.
   - The unnamed string pools: source locations' file and function names and
     type keys' names, which only messages read, and the literals constant
     data points at. The few of those start-up reads are named arrays, so
     they stay with the read constants, and so does the address model's pool
     (2 KiB), which holds the search engines' addresses.
   - The texts of the languages other than English and the fixture sites'
     files.
   - The exception tables, which only a thrown exception reads; left before
     the constants, their blocks were mapped with the loader's tables.
   INSERT keeps lld's default layout for everything else. */
SECTIONS {
  .rodata.typenames : { *(.rodata._ZTSN4vuro4xaml2qt*) *(.rodata._ZTS*) }
  .rodata.unnamed : { *(EXCLUDE_FILE(*libpellix-model.a:*) .rodata.str1.8) }
  .rodata.catalog : { *(.rodata.catalog) }
  .rodata.fixtures : { *(.rodata.fixtures) }
  .gcc_except_table : { *(.gcc_except_table .gcc_except_table.*) }
}
INSERT AFTER .rodata;
