// The program's version information as the setup launcher reads it from the file, without
// starting the program: NUL-terminated "Name=Value" entries in a section of their own, kept in a
// stripped program too. On Windows the version resource of Kormelan.rc carries it.
#if defined(__ELF__)
__attribute__((section(".kormelan_version"), used)) static const char kVersionInformation[] =
    "CompanyName=Valdor\0"
    "ProductName=Kormelan 2015++\0"
    "ProductVersion=" KORMELAN_VERSION;
#endif
