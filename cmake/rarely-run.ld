/* Where the program's code goes: what the first screen and leaving never run is kept apart,
   after the rest, so that starting touches as few pages of the program as it can. The files
   and functions named here hold code run only on a key that asks for it (find, paste,
   saving, the help, the dialogs, the entries of a word or a number), on a terminal too
   small for the screen, on a terminal's answer, with --help or --version, on a failure (the
   C++ runtime's exceptions, the unwinder, the demangler of the message of an exception no
   one caught), or the compiler's own cold parts of functions. A name that matches nothing
   costs nothing; a file or function missing from the list only costs pages. It follows
   .fini, so that the few bytes the end of the process runs lie beside the rest of the code
   it runs. Used with the default linker script, which places everything else. */
SECTIONS
{
  .text.rarely :
  {
    *(.text.unlikely .text.*_unlikely .text.unlikely.*)
    *libmorvant_core.a:find.cpp.o(.text .text.*)
    *libmorvant_core.a:search.cpp.o(.text .text.*)
    *libmorvant_core.a:paste.cpp.o(.text .text.*)
    *libmorvant_core.a:edits.cpp.o(.text .text.*)
    *libmorvant_core.a:saving.cpp.o(.text .text.*)
    *libmorvant_core.a:help.cpp.o(.text .text.*)
    *libmorvant_core.a:hex_text.cpp.o(.text .text.*)
    *libmorvant_core.a:numbers.cpp.o(.text .text.*)
    *libmorvant_core.a:new_file.cpp.o(.text .text.*)
    *libmorvant_core.a:go_to_address.cpp.o(.text .text.*)
    *libmorvant_core.a:dialog_box.cpp.o(.text .text.*)
    *libmorvant_core.a:cursor.cpp.o(.text .text.*)
    *libmorvant_core.a:behind_notice.cpp.o(.text .text.*)
    *(.text._ZN7console7Console9read_line*)
    *(.text._ZN7console7Console9read_word*)
    *(.text._ZN7console7Console11read_answer*)
    *(.text._ZN7console16too_small_notice*)
    *(.text._ZN7console13notice_prompt*)
    *(.text._ZN7console12ScreenWriter11show_notice*)
    *(.text._ZN7console15TerminalBackend5State13take_identity*)
    *(.text._ZN7console26answer_takes_direct_colour*)
    *(.text._ZN7morvant10print_help*)
    *(.text._ZN7morvant11print_usage*)
    *(.text._ZN7morvant13print_version*)
    *(.text._ZN7morvant9real_bits*)
    *(.text._ZN7morvant13typed_address*)
    *(.text._ZN7morvant13address_value*)
    *libstdc++.a:cp-demangle.o(.text .text.*)
    *libstdc++.a:vterminate.o(.text .text.*)
    *libstdc++.a:eh_personality.o(.text .text.*)
    *libstdc++.a:eh_throw.o(.text .text.*)
    *libstdc++.a:eh_catch.o(.text .text.*)
    *libstdc++.a:functexcept.o(.text .text.*)
    *libstdc++.a:snprintf_lite.o(.text .text.*)
    *libstdc++.a:cow-stdexcept.o(.text .text.*)
    *libstdc++.a:stdexcept.o(.text .text.*)
    *libgcc_eh.a:unwind-dw2.o(.text .text.*)
    *libgcc_eh.a:unwind-dw2-fde-dip.o(.text .text.*)
  }
}
INSERT AFTER .fini;
