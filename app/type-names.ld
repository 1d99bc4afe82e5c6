/* The names of the types behind run-time type information go in an output
   section of their own after the other read-only data, and so do the texts
   of the languages other than English and the fixture sites' files. Start-up
   reads next to none of them, but in among the constants it does read they
   filled blocks that the kernel maps whole. INSERT keeps lld's default
   layout for everything else. */
SECTIONS {
  .rodata.typenames : { *(.rodata._ZTS*) }
  .rodata.catalog : { *(.rodata.catalog) }
  .rodata.fixtures : { *(.rodata.fixtures) }
}
INSERT AFTER .rodata;
