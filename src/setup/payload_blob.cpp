// The payload archive carried inside the setup program: the assembler
// includes the ZIP made by the build as read-only data between two symbols.
// The build names the file in LOOMDESK_PAYLOAD_FILE and rebuilds this object
// whenever the archive changes.
#ifndef LOOMDESK_PAYLOAD_FILE
#error "LOOMDESK_PAYLOAD_FILE names the payload archive"
#endif

asm(".section .rodata.loomdesk_payload,\"a\",@progbits\n"
    ".global loomdesk_payload_begin\n"
    ".global loomdesk_payload_end\n"
    ".balign 16\n"
    "loomdesk_payload_begin:\n"
    ".incbin \"" LOOMDESK_PAYLOAD_FILE "\"\n"
    "loomdesk_payload_end:\n"
    ".previous\n");
