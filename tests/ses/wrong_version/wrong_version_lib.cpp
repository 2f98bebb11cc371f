// Stands in for a speech library of another version: the program must refuse it at load.
extern "C" const char *SherpaOnnxGetVersionStr() { return "2.0.3"; }
