/* Test fixture: a DLL whose only content is its version resource. */
int versioned_fixture_marker(void) { return 7; }
