// Compiled by the layering tests with QM_PROBE_HEADER naming one header: it
// builds when the probing library may see that header and fails when the
// header belongs to a layer above it.
#include QM_PROBE_HEADER
