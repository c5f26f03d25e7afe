// The thread primitives the exception runtime calls (once, mutex, thread-local keys), over Win32 in
// place of the threads library, which would add 32 KB to every installer. The installer runs on
// one thread, but these are real: mutexes are critical sections, keys are TLS slots.
// Linked into the installer program only.
#include <windows.h>

#include <pthread.h>

#include <cerrno>
#include <cstdlib>

namespace {

// 0 and the static initializer's value stand for a mutex whose critical section is not made yet.
bool isMade(pthread_mutex_t value) { return value != 0 && value != PTHREAD_MUTEX_INITIALIZER; }

CRITICAL_SECTION* sectionOf(pthread_mutex_t* mutex)
{
    const pthread_mutex_t seen = *mutex;
    if (isMade(seen))
        return reinterpret_cast<CRITICAL_SECTION*>(seen);
    auto* made = static_cast<CRITICAL_SECTION*>(HeapAlloc(GetProcessHeap(), 0, sizeof(CRITICAL_SECTION)));
    if (!made)
        std::abort();
    InitializeCriticalSection(made);
    const auto previous = reinterpret_cast<pthread_mutex_t>(InterlockedCompareExchangePointer(
        reinterpret_cast<void* volatile*>(mutex), made, reinterpret_cast<void*>(seen)));
    if (previous == seen)
        return made;
    // Another thread made it first.
    DeleteCriticalSection(made);
    HeapFree(GetProcessHeap(), 0, made);
    return reinterpret_cast<CRITICAL_SECTION*>(previous);
}

} // namespace

extern "C" {

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*)
{
    *mutex = PTHREAD_MUTEX_INITIALIZER;
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t* mutex)
{
    if (isMade(*mutex)) {
        auto* section = reinterpret_cast<CRITICAL_SECTION*>(*mutex);
        DeleteCriticalSection(section);
        HeapFree(GetProcessHeap(), 0, section);
    }
    *mutex = PTHREAD_MUTEX_INITIALIZER;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    EnterCriticalSection(sectionOf(mutex));
    return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    LeaveCriticalSection(sectionOf(mutex));
    return 0;
}

// States: 0 not run, 1 running, 2 done.
int pthread_once(pthread_once_t* once, void (*init)(void))
{
    if (InterlockedCompareExchange(once, 1, 0) == 0) {
        init();
        InterlockedExchange(once, 2);
        return 0;
    }
    while (InterlockedCompareExchange(once, 2, 2) != 2)
        Sleep(0);
    return 0;
}

// The destructor is not kept: it frees a thread's values when that thread ends, and the installer
// starts no threads (the process's end frees the main thread's).
int pthread_key_create(pthread_key_t* key, void (*)(void*))
{
    const DWORD index = TlsAlloc();
    if (index == TLS_OUT_OF_INDEXES)
        return EAGAIN;
    *key = index;
    return 0;
}

void* pthread_getspecific(pthread_key_t key) { return TlsGetValue(key); }

int pthread_setspecific(pthread_key_t key, const void* value)
{
    return TlsSetValue(key, const_cast<void*>(value)) ? 0 : ENOMEM;
}

} // extern "C"
