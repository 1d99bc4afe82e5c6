// The reactive library in one include: signals, effects, owners, scopes,
// batching, posters and timers, spawning, triggers, once-slots, watches,
// accessors and resources.
#pragma once

#include "vuro/reactive/accessor.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/keys.hpp"
#include "vuro/reactive/once_slot.hpp"
#include "vuro/reactive/owner.hpp"
#include "vuro/reactive/post.hpp"
#include "vuro/reactive/resource.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/signal.hpp"
#include "vuro/reactive/spawn.hpp"
#include "vuro/reactive/trigger.hpp"
#include "vuro/reactive/update_steps.hpp"
#include "vuro/reactive/watch.hpp"
