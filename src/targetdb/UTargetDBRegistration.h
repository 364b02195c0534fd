#pragma once

// Makes the database writers creatable by name ("UOracleWriter.TOracleWriter",
// "UPostgresWriter.TPostgresWriter", "UUniDBWriter.TUniDBWriter"), as
// TDBConvertObjectFactory::NewDBWriter composes them from the connection's
// kind. Called once at start-up.
void RegisterTargetDBClasses();
