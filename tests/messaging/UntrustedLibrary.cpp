// A library nobody trusts: the moment any of its code runs, it leaves a mark.
#include <cstdio>
#include <cstdlib>

__attribute__((constructor)) static void leaveMark()
{
    if (const char* path = std::getenv("ENTRYLOGIX_UNTRUSTED_MARK")) {
        if (std::FILE* f = std::fopen(path, "a")) std::fclose(f);
    }
}
