#include "platform/UExceptions.h"

#include <gtest/gtest.h>
#include <functional>
#include <stdexcept>

// The row loop decides by an error's category (a lost connection stops the
// item, a refused row goes to the bad-row file), so wrapping an error in
// context, as every layer between a peer and the loop does, must keep the
// category, the peer's code and the class that callers catch.
TEST(Exceptions, WrappingKeepsTheCategoryTheCodeAndTheClass)
{
    const struct
    {
        const char *name;
        std::function<void()> raise;
        TErrorCategory category;
        QString code;
    } cases[] = {
        {"connection", [] { throw EConnectionLost("server closed the connection", "57P01"); },
         TErrorCategory::ConnectionLost, "57P01"},
        {"statement", [] { throw ETargetRefused("duplicate key", "23505"); }, TErrorCategory::TargetRefused,
         "23505"},
        {"source", [] { throw ESourceReadError("Invalid UTF-8 string"); }, TErrorCategory::SourceRead, ""},
        {"session", [] { throw EInvalidSession("Parse Fields Error."); }, TErrorCategory::InvalidSession, ""},
        {"usage", [] { throw EUsageError("Error: Skip rows (5) >= Total rows (5)"); }, TErrorCategory::Usage, ""},
        {"plain", [] { throw Exception("something else", TErrorCategory::General, "X1"); },
         TErrorCategory::General, "X1"},
        {"foreign", [] { throw std::runtime_error("not ours"); }, TErrorCategory::General, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            try {
                try {
                    c.raise();
                } catch (const std::exception &e) {
                    RaiseWrapped(e, "INSERT INTO t\r\n" + ExceptionMessage(e));
                }
            } catch (const std::exception &e) {
                RaiseWrapped(e, "TOneByOneExecutor.SetValue n\r\n" + ExceptionMessage(e));
            }
            FAIL() << "nothing was raised";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Category(), c.category);
            EXPECT_EQ(ExceptionCategory(e), c.category);
            EXPECT_EQ(e.Code(), c.code);
            EXPECT_TRUE(e.Message().startsWith("TOneByOneExecutor.SetValue n\r\nINSERT INTO t\r\n"));
            EXPECT_EQ(IsConnectionLost(e), c.category == TErrorCategory::ConnectionLost);
            EXPECT_EQ(dynamic_cast<const EConnectionLost *>(&e) != nullptr,
                      c.category == TErrorCategory::ConnectionLost);
            EXPECT_EQ(dynamic_cast<const ETargetRefused *>(&e) != nullptr,
                      c.category == TErrorCategory::TargetRefused);
        }
    }
}
