// Start-up order and shut-down of the engine.
int main() { return 0; }
