// The workspace data model: pure functions over plain JSON, no framework and no I/O.
export * from './errors';
export * from './ids';
export * from './time';
export * from './zones';
export * from './document';
export * from './records';
export * from './workspace';
export * from './rows';
export * from './recurrence';
export * from './occurrence-index';
export * from './drag';
export * from './editor';
