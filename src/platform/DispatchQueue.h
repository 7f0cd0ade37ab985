#pragma once

#include <functional>

// The main queue and the global background queues.
namespace DispatchQueue {

enum class QoS { background, utility, userInitiated };

// Runs the task on the main thread's event loop, after the current event.
void main(std::function<void()> task);

// Runs the task on a worker thread of the global pool.
void global(QoS qos, std::function<void()> task);

// Waits until every task handed to the global queues has finished (tests and shutdown).
void waitForGlobalTasks();

}
