// A library needs a source of its own; this one exists only to carry a precompiled header.
