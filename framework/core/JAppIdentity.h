#pragma once
// The application's identity flags kept by the framework core.

// Whether the profile dialog may put a stored component back to its initial
// (factory) state; True from start.
extern bool AllowRestoreInitialProps;
