/*
 * Runs a function on a new POSIX thread with a chosen stack size through a trampoline, and blocks
 * until that thread ends.
 */
#include "core/interp/RunThread.h"

#include <pthread.h>

namespace qx::interp {

namespace {

void* ThreadMain(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

bool RunOnOwnStack(size_t stackBytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, stackBytes) == 0;
  pthread_t thread;
  ok = ok &&
       pthread_create(&thread, &attr, &ThreadMain, const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  // Joining before returning keeps `body`, passed to the thread by address, alive for the whole
  // run.
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace qx::interp
