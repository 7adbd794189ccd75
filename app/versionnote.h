#pragma once

// The version a module was built as, kept in an ELF note of its file. The program reads the note
// from the file before it loads the module: loading runs the module's constructors and those of
// what it links, so a version asked of the loaded module would come after code of another
// version had already run.
#define VESK_NOTE_NAME "VESK"
#define VESK_NOTE_TYPE 1

// Puts the note (name "VESK", type 1, the version as a string with its end byte) in the file.
#define VESK_VERSION_NOTE(version)                                                                 \
    asm(".pushsection .note.vesk.version, \"a\", @note\n"                                          \
        ".balign 4\n"                                                                              \
        ".long 5\n"                                                                                \
        ".long 2f - 1f\n"                                                                          \
        ".long 1\n"                                                                                \
        ".asciz \"VESK\"\n"                                                                        \
        ".balign 4\n"                                                                              \
        "1: .asciz \"" version "\"\n"                                                              \
        "2: .balign 4\n"                                                                           \
        ".popsection\n")
