// tnsnames.ora files, which the Oracle logon form reads for its list of
// net service names.

#include "FuzzSupport.h"
#include "targetdb/UOracleClient.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Fuzz::InitProcess(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::Expect([&] { ParseTnsAliases(Fuzz::Text(data, size)); });
    return 0;
}
