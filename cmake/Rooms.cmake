# The rooms of the UI and network layers: each layer's rooms from the bottom up, and for each
# room the rooms of its own layer it may include. The build makes a static library of each room
# from this (trevanto_rooms in the top CMakeLists.txt), linked to the rooms it may use only, and
# the tests Rooms.* read the sources against it (cmake/CheckRooms.cmake): the order is written
# here only.

# src/platform/net: pictures and cookies stand alone, HTTP uses both, downloads stand alone.
set(TREVANTO_ROOMS_platform/net pictures cookies http downloads)
set(TREVANTO_ROOM_USES_platform/net/pictures "")
set(TREVANTO_ROOM_USES_platform/net/cookies "")
set(TREVANTO_ROOM_USES_platform/net/http cookies pictures)
set(TREVANTO_ROOM_USES_platform/net/downloads "")

# src/platform/ui: each room may use every room below it.
set(TREVANTO_ROOMS_platform/ui core view controls focus lists accessibility controllers app)
set(below "")
foreach(room IN LISTS TREVANTO_ROOMS_platform/ui)
  set(TREVANTO_ROOM_USES_platform/ui/${room} ${below})
  list(APPEND below ${room})
endforeach()
unset(below)
