// The application's listeners of the IM kit: connection, user status,
// messages and group members. The kit calls them on the main thread; every
// event has an empty default so that a listener overrides what it needs.
// The events themselves join with the kit's manager.
#pragma once

class ZELConnListener {
 public:
  virtual ~ZELConnListener() = default;
};

class ZELUserStatusListener {
 public:
  virtual ~ZELUserStatusListener() = default;
};

class ZELMessageListener {
 public:
  virtual ~ZELMessageListener() = default;
};

class ZELGroupMemberListener {
 public:
  virtual ~ZELGroupMemberListener() = default;
};
