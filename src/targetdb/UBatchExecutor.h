#pragma once

#include "platform/uni/UUniBatch.h"
#include "targetdb/UOneByOneExecutor.h"

#include <QStringList>
#include <vector>

// The batch strategy: the values of each row are bound and converted as by
// the one-by-one strategy, then kept; the kept rows go to the database
// together (one round trip for a whole batch where the provider can), each
// row still succeeding or failing on its own with its own error. A batch
// holds at most the rows that are still missing to the next commit, so the
// transactions commit after exactly the same rows as one by one. A
// connection whose server is ending the session asks for its rows at once,
// so that the loss shows at the row where it happened.
class TBatchExecutor : public TOneByOneExecutor
{
public:
    using TOneByOneExecutor::TOneByOneExecutor;

    void BeginWrite() override;
    // Sends what is still kept, then commits (see the source).
    void EndWrite() override;
    // Keeps the row; nothing is sent.
    void ExecuteRow(int rowIndex) override;
    int HeldRows() const override;
    bool WantsFlush() const override;
    // Sends the kept rows, then commits when a commit is due. Row failures
    // are outcomes (the statement text + CR LF + the error, as one by one);
    // a lost connection and a failed commit raise.
    void Flush(int failuresToStop, TRowOutcomes &outcomes) override;

private:
    TUniBatchResult FResult;
    QStringList FDateLogs; // of the kept rows among the first ones, by kept row
    std::vector<int> FRowIndexes; // the row index of each kept row
};
