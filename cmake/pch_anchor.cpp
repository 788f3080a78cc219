// The source the App's shared precompiled header is built with.
