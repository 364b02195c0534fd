#pragma once

// Makes the MongoDB source classes creatable by name: the reader and the
// four source option groups the session object factory asks for. Called
// once at start-up (and by tests); a second call changes nothing.
void RegisterMongoClasses();
