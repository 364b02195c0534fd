#pragma once

#include "FakeOciScript.h"
#include "FakeOciTables.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace FakeOci
{

// The data dictionary as one session sees it: the script's tables, owned by
// their declared owner or else by the user who logged on.
struct CatalogView {
    std::string User; // upper-cased, the session user
    const std::vector<Table> *Tables = nullptr;
};

// A query that reads only data dictionary views (ALL_USERS, ALL_TABLES,
// ALL_VIEWS, ALL_TAB_COLUMNS, ALL_INDEXES, ALL_IND_COLUMNS, ALL_CONSTRAINTS,
// ALL_CONS_COLUMNS, their USER_ forms, DUAL), parsed.
struct CatalogQuery;

// The parsed query, or null when the statement reads anything else or uses
// SQL the fake does not know (the statement then gets no answer, as before).
std::shared_ptr<const CatalogQuery> PlanCatalogQuery(const std::string &sql);

// Raised when a catalogue query needs what the fake does not evaluate (a
// function it does not know).
struct CatalogUnsupported : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs the query over the dictionary with its columns named and typed as
// Oracle describes the views. Raises OraError as Oracle would (an unknown
// column, an ambiguous one, an unbound placeholder).
Answer RunCatalogQuery(const CatalogQuery &query, const CatalogView &view, const BindSource &binds);

} // namespace FakeOci
