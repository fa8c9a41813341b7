#pragma once

#include "core/model/LatestFile.h"
