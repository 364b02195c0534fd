#pragma once

// Makes the summary and run pages and their parts creatable by name.
void RegisterSummaryRunClasses();
