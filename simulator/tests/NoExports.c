/* A library that loads but has neither model export. */
int KvNotAModelLibrary(void) {
    return 1;
}
