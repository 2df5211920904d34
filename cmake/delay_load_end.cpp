// The null descriptor that ends the delay-import table. dlltool puts each delay-loaded DLL's
// descriptor in section .text$2; the linker sorts .text$ sections by name, so this one, in .text$3
// and aligned as they are, lands right after the last of them. The link keeps it by name.
extern "C" const unsigned char kDelayImportEnd[32] __asm__("delay_import_descriptors_end");
extern "C" __attribute__((section(".text$3"), aligned(4)))
const unsigned char kDelayImportEnd[32] = {};
