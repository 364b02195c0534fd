// The provider's OCI declarations against the fake client library's, which
// were written apart from them from Oracle's documentation: a constant or a
// call type that differs is a typo on one side, and the fake would otherwise
// agree with the mistake.
#include "FakeOciApi.h"
#include "platform/uni/UOciDefs.h"

#include <gtest/gtest.h>
#include <type_traits>

namespace {

// A call type with every pointer to an opaque handle type made alike, so
// that the two sides' distinct handle structs compare equal while every
// scalar type, pointer level, const and callback type must match.
struct AnyHandle;

// Any type no specialization matches, such as scalars, void and pointers to scalars, stays as it
// is, so a mismatch there still fails the comparison.
template <typename T>
struct Erase
{
    using Type = T;
};
// The is_class_v constraint limits erasure to pointers to structs, the opaque handles, and leaves
// ub4* and the like untouched. For example, OCIEnv* on both sides becomes AnyHandle*.
template <typename T>
    requires std::is_class_v<T>
struct Erase<T *>
{
    using Type = AnyHandle *;
};
// A pointer to a const struct matches this and the T* form; the const form is more specialized, so
// constness survives and a const difference between the sides still shows.
template <typename T>
    requires std::is_class_v<T>
struct Erase<const T *>
{
    using Type = const AnyHandle *;
};
// Handle out-parameters, as the allocation calls use them. void** stays as it is, since void is no
// class, and T* with T=X* fails the class constraint.
template <typename T>
    requires std::is_class_v<T>
struct Erase<T **>
{
    using Type = AnyHandle **;
};
// Erases the return type and each parameter one by one, so a callback parameter is itself a
// function pointer and is erased the same way.
template <typename R, typename... A>
struct Erase<R (*)(A...)>
{
    using Type = typename Erase<R>::Type (*)(typename Erase<A>::Type...);
};
template <typename T>
using Erased = typename Erase<T>::Type;

// Both sides are erased first, then compared exactly.
template <typename Ours, typename Theirs>
constexpr bool SameCall = std::is_same_v<Erased<Ours>, Erased<Theirs>>;

// The provider's global constants against the fake's Oci namespace, compared by value.
TEST(OciDeclarations, ConstantsAgreeWithTheFakeClientsOwnTable)
{
    struct Pair
    {
        const char *Name;
        long long Ours;
        long long Fakes;
    };
// #name gives the failure message its name. Both values are cast to long long, so an enum and a
// macro of different integer types compare by value alone.
#define QM_SAME(name) Pair{#name, static_cast<long long>(::name), static_cast<long long>(Oci::name)}
    // The character set id has different names on the two sides, so its Pair is written out by
    // hand at the end.
    const Pair pairs[] = {
        QM_SAME(OCI_SUCCESS), QM_SAME(OCI_SUCCESS_WITH_INFO), QM_SAME(OCI_NO_DATA), QM_SAME(OCI_ERROR),
        QM_SAME(OCI_INVALID_HANDLE), QM_SAME(OCI_NEED_DATA), QM_SAME(OCI_STILL_EXECUTING), QM_SAME(OCI_DEFAULT),
        QM_SAME(OCI_THREADED), QM_SAME(OCI_COMMIT_ON_SUCCESS), QM_SAME(OCI_SYSDBA), QM_SAME(OCI_SYSOPER),
        QM_SAME(OCI_CRED_RDBMS), QM_SAME(OCI_NTV_SYNTAX), QM_SAME(OCI_FETCH_NEXT), QM_SAME(OCI_ONE_PIECE),
        QM_SAME(OCI_HTYPE_ENV), QM_SAME(OCI_HTYPE_ERROR), QM_SAME(OCI_HTYPE_SVCCTX), QM_SAME(OCI_HTYPE_STMT),
        QM_SAME(OCI_HTYPE_BIND), QM_SAME(OCI_HTYPE_DEFINE), QM_SAME(OCI_HTYPE_SERVER), QM_SAME(OCI_HTYPE_SESSION),
        QM_SAME(OCI_DTYPE_LOB), QM_SAME(OCI_DTYPE_PARAM), QM_SAME(OCI_DTYPE_FILE), QM_SAME(OCI_ATTR_DATA_SIZE),
        QM_SAME(OCI_ATTR_DATA_TYPE), QM_SAME(OCI_ATTR_NAME), QM_SAME(OCI_ATTR_PRECISION), QM_SAME(OCI_ATTR_SCALE),
        QM_SAME(OCI_ATTR_SERVER), QM_SAME(OCI_ATTR_SESSION), QM_SAME(OCI_ATTR_ROW_COUNT),
        QM_SAME(OCI_ATTR_PREFETCH_ROWS), QM_SAME(OCI_ATTR_PARAM_COUNT), QM_SAME(OCI_ATTR_USERNAME),
        QM_SAME(OCI_ATTR_PASSWORD), QM_SAME(OCI_ATTR_STMT_TYPE), QM_SAME(OCI_ATTR_CHARSET_FORM),
        QM_SAME(OCI_ATTR_CHAR_SIZE), QM_SAME(OCI_STMT_SELECT), QM_SAME(SQLCS_IMPLICIT), QM_SAME(SQLCS_NCHAR),
        QM_SAME(SQLT_CHR), QM_SAME(SQLT_NUM), QM_SAME(SQLT_INT), QM_SAME(SQLT_FLT), QM_SAME(SQLT_LNG),
        QM_SAME(SQLT_RID), QM_SAME(SQLT_DAT), QM_SAME(SQLT_BFLOAT), QM_SAME(SQLT_BDOUBLE), QM_SAME(SQLT_BIN),
        QM_SAME(SQLT_LBI), QM_SAME(SQLT_AFC), QM_SAME(SQLT_IBFLOAT), QM_SAME(SQLT_IBDOUBLE), QM_SAME(SQLT_RDD),
        QM_SAME(SQLT_CLOB), QM_SAME(SQLT_BLOB), QM_SAME(SQLT_BFILEE), QM_SAME(SQLT_TIMESTAMP),
        QM_SAME(SQLT_TIMESTAMP_TZ), QM_SAME(SQLT_INTERVAL_YM), QM_SAME(SQLT_INTERVAL_DS),
        QM_SAME(SQLT_TIMESTAMP_LTZ), QM_SAME(OCI_TEMP_BLOB), QM_SAME(OCI_TEMP_CLOB),
        QM_SAME(OCI_DURATION_SESSION), QM_SAME(SQLT_NTY), QM_SAME(SQLT_JSON), QM_SAME(SQLT_BOL),
        QM_SAME(SQLT_VEC),
        Pair{"OCI_AL32UTF8_ID", ::OCI_AL32UTF8_ID, Oci::AL32UTF8_ID},
    };
#undef QM_SAME
    // EXPECT rather than ASSERT, so one run reports every constant that differs, each tagged with
    // its name.
    for (const Pair &pair : pairs)
        EXPECT_EQ(pair.Ours, pair.Fakes) << pair.Name;
}

TEST(OciDeclarations, ScalarTypesAndCallTypesAgree)
{
    // Checked at compile time: a differing scalar type stops the build. Types must match exactly,
    // so unsigned int against unsigned long differs even where both are 32 bits wide.
    static_assert(std::is_same_v<::sword, Oci::sword> && std::is_same_v<::ub1, Oci::ub1>
                  && std::is_same_v<::sb1, Oci::sb1> && std::is_same_v<::ub2, Oci::ub2>
                  && std::is_same_v<::sb2, Oci::sb2> && std::is_same_v<::ub4, Oci::ub4>
                  && std::is_same_v<::sb4, Oci::sb4> && std::is_same_v<::oraub8, Oci::oraub8>
                  && std::is_same_v<::OraText, Oci::OraText>);
    // The provider's function-pointer type against the type of the fake's function address. The
    // extra parentheses keep the template's comma from splitting the macro argument.
    EXPECT_TRUE((SameCall<TOCIEnvNlsCreate, decltype(&Oci::OCIEnvNlsCreate)>));
    EXPECT_TRUE((SameCall<TOCIHandleAlloc, decltype(&Oci::OCIHandleAlloc)>));
    EXPECT_TRUE((SameCall<TOCIHandleFree, decltype(&Oci::OCIHandleFree)>));
    EXPECT_TRUE((SameCall<TOCIDescriptorAlloc, decltype(&Oci::OCIDescriptorAlloc)>));
    EXPECT_TRUE((SameCall<TOCIDescriptorFree, decltype(&Oci::OCIDescriptorFree)>));
    EXPECT_TRUE((SameCall<TOCIAttrSet, decltype(&Oci::OCIAttrSet)>));
    EXPECT_TRUE((SameCall<TOCIAttrGet, decltype(&Oci::OCIAttrGet)>));
    EXPECT_TRUE((SameCall<TOCIServerAttach, decltype(&Oci::OCIServerAttach)>));
    EXPECT_TRUE((SameCall<TOCIServerDetach, decltype(&Oci::OCIServerDetach)>));
    EXPECT_TRUE((SameCall<TOCISessionBegin, decltype(&Oci::OCISessionBegin)>));
    EXPECT_TRUE((SameCall<TOCISessionEnd, decltype(&Oci::OCISessionEnd)>));
    EXPECT_TRUE((SameCall<TOCIServerVersion, decltype(&Oci::OCIServerVersion)>));
    EXPECT_TRUE((SameCall<TOCIClientVersion, decltype(&Oci::OCIClientVersion)>));
    EXPECT_TRUE((SameCall<TOCIStmtPrepare2, decltype(&Oci::OCIStmtPrepare2)>));
    EXPECT_TRUE((SameCall<TOCIStmtRelease, decltype(&Oci::OCIStmtRelease)>));
    EXPECT_TRUE((SameCall<TOCIBindByName, decltype(&Oci::OCIBindByName)>));
    EXPECT_TRUE((SameCall<TOCIStmtExecute, decltype(&Oci::OCIStmtExecute)>));
    EXPECT_TRUE((SameCall<TOCIDefineByPos, decltype(&Oci::OCIDefineByPos)>));
    EXPECT_TRUE((SameCall<TOCIParamGet, decltype(&Oci::OCIParamGet)>));
    EXPECT_TRUE((SameCall<TOCIStmtFetch2, decltype(&Oci::OCIStmtFetch2)>));
    EXPECT_TRUE((SameCall<TOCITransCommit, decltype(&Oci::OCITransCommit)>));
    EXPECT_TRUE((SameCall<TOCITransRollback, decltype(&Oci::OCITransRollback)>));
    EXPECT_TRUE((SameCall<TOCIBreak, decltype(&Oci::OCIBreak)>));
    EXPECT_TRUE((SameCall<TOCIErrorGet, decltype(&Oci::OCIErrorGet)>));
    EXPECT_TRUE((SameCall<TOCILobGetLength2, decltype(&Oci::OCILobGetLength2)>));
    EXPECT_TRUE((SameCall<TOCILobRead2, decltype(&Oci::OCILobRead2)>));
    EXPECT_TRUE((SameCall<TOCILobWrite2, decltype(&Oci::OCILobWrite2)>));
    EXPECT_TRUE((SameCall<TOCILobCreateTemporary, decltype(&Oci::OCILobCreateTemporary)>));
    EXPECT_TRUE((SameCall<TOCILobFreeTemporary, decltype(&Oci::OCILobFreeTemporary)>));
}

} // namespace
