// The item editor (panel kind `edit`) and the delete confirmation (`remove`). Their fields
// live in the planner's editor store, so returning from the delete confirmation keeps every
// value, and a key typed here re-renders this form only.
import { Plus, Trash2, X } from 'lucide-preact';
import { useRef } from 'preact/hooks';
import { formattedFieldDirection, typedDirection } from '../i18n';
import { newId, settingsOf } from '../model';
import { useShell } from '../shell/services';
import { useStoreValue } from '../shell/value-store';
import { GROUP_LABELS, GROUPS, RECURRENCE_LABELS, RECURRENCES } from './groups';
import { usePlanner } from './planner';
import type { EditorFields } from './state';

const value = (event: Event) => (event.currentTarget as HTMLInputElement).value;
const checked = (event: Event) => (event.currentTarget as HTMLInputElement).checked;

// The date-time value when all-day is switched: cut to the date, or the date at 09:00.
export function switchAllDay(date: string, allDay: boolean): string {
  if (date === '') return '';
  return allDay ? date.slice(0, 10) : `${date.slice(0, 10)}T09:00`;
}

export function ItemEditor() {
  const shell = useShell();
  const { t } = shell;
  const planner = usePlanner();
  const fields = useStoreValue(planner.editor);
  const set = (change: Partial<EditorFields>) => planner.setEditor((current) => ({ ...current, ...change }));
  const lists = settingsOf(shell.workspace).lists ?? [];
  const newSubtask = fields.newSubtask.trim();
  const subtaskField = useRef<HTMLInputElement>(null);
  const addSubtask = () => {
    // Read at the moment of the key or click: typing and Enter may come before a render.
    const current = planner.editorRef.current;
    const title = current.newSubtask.trim();
    if (title === '') return;
    set({ subtasks: [...current.subtasks, { id: newId(), title, is_done: false }], newSubtask: '' });
  };

  return (
    <form
      class="plan-editor"
      onSubmit={(event) => {
        event.preventDefault();
        void planner.saveItem(false);
      }}
    >
      <label class="field">
        <span>{t('Title')}</span>
        <input
          type="text"
          required
          maxLength={300}
          placeholder={t('Add a title')}
          dir={typedDirection(fields.title)}
          value={fields.title}
          onInput={(event) => set({ title: value(event) })}
        />
      </label>
      <label class="field">
        <span>{t('Date and time')}</span>
        {/* The field is written in the device's locale, so it reads in that locale's
            direction, not the page's. */}
        <input
          type={fields.allDay ? 'date' : 'datetime-local'}
          dir={formattedFieldDirection(navigator.language)}
          data-empty={fields.date === '' ? '' : undefined}
          value={fields.date}
          onInput={(event) => set({ date: value(event) })}
        />
      </label>
      <label class="switch-row">
        <span>{t('All day')}</span>
        <input
          type="checkbox"
          role="switch"
          checked={fields.allDay}
          onChange={(event) => {
            const allDay = checked(event);
            set({ allDay, date: switchAllDay(fields.date, allDay) });
          }}
        />
      </label>
      <label class="field">
        <span>{t('Repeat')}</span>
        <select
          value={fields.recurrence}
          onChange={(event) => set({ recurrence: value(event) as EditorFields['recurrence'] })}
        >
          {RECURRENCES.map((choice) => (
            <option key={choice} value={choice}>
              {t(RECURRENCE_LABELS[choice])}
            </option>
          ))}
        </select>
      </label>
      <label class="switch-row">
        <span>{t('Set reminder times')}</span>
        <input type="checkbox" role="switch" checked={fields.remindersOn} onChange={(event) => set({ remindersOn: checked(event) })} />
      </label>
      {fields.remindersOn && (
        <label class="field">
          <span>{t('Minutes before, separated by commas. Leave empty to silence.')}</span>
          <input
            type="text"
            inputMode="numeric"
            dir="ltr"
            placeholder="10, 60"
            value={fields.remindersText}
            onInput={(event) => set({ remindersText: value(event) })}
          />
        </label>
      )}
      {fields.isTask && (
        <>
          <label class="check-row">
            <input type="checkbox" checked={fields.done} onChange={(event) => set({ done: checked(event) })} />
            <span>{t('Complete')}</span>
          </label>
          {lists.length > 0 && (
            <label class="field">
              <span>{t('Task list')}</span>
              <select
                value={fields.listId === null ? '' : String(fields.listId)}
                onChange={(event) => set({ listId: value(event) === '' ? null : Number(value(event)) })}
              >
                <option value="">{t('Unassigned')}</option>
                {lists.map((list) => (
                  <option key={list.id} value={String(list.id)}>
                    {list.name}
                  </option>
                ))}
              </select>
            </label>
          )}
          <ul class="subtasks">
            {fields.subtasks.map((subtask) => (
              <li key={subtask.id}>
                <label class="check-row">
                  <input
                    type="checkbox"
                    checked={subtask.is_done}
                    onChange={(event) =>
                      set({
                        subtasks: fields.subtasks.map((s) => (s.id === subtask.id ? { ...s, is_done: checked(event) } : s)),
                      })
                    }
                  />
                  <span dir="auto">{subtask.title}</span>
                </label>
                <button
                  type="button"
                  class="icon"
                  aria-label={t('Remove subtask')}
                  onClick={() => set({ subtasks: fields.subtasks.filter((s) => s.id !== subtask.id) })}
                >
                  <X aria-hidden="true" />
                </button>
              </li>
            ))}
          </ul>
          <div class="subtask-add">
            <input
              ref={subtaskField}
              type="text"
              aria-label={t('Subtask')}
              placeholder={t('Subtask')}
              dir={typedDirection(fields.newSubtask)}
              value={fields.newSubtask}
              onInput={(event) => set({ newSubtask: value(event) })}
              // Enter here adds the subtask, as "Add" does, instead of saving the whole item;
              // not while an input method is still composing the text.
              onKeyDown={(event) => {
                if (event.key !== 'Enter' || event.isComposing) return;
                event.preventDefault();
                addSubtask();
              }}
            />
            {/* The button turns disabled once the field is empty, which would drop the focus:
                it goes back to the field, where the next subtask is typed. */}
            <button
              type="button"
              class="plain"
              disabled={newSubtask === ''}
              onClick={() => {
                addSubtask();
                subtaskField.current?.focus();
              }}
            >
              <Plus aria-hidden="true" />
              <span>{t('Add')}</span>
            </button>
          </div>
        </>
      )}
      <div class="groups" role="group">
        {GROUPS.map((group) => (
          <button key={group} type="button" class={group} aria-pressed={fields.group === group} onClick={() => set({ group })}>
            {t(GROUP_LABELS[group])}
          </button>
        ))}
      </div>
      <div class="actions">
        {fields.id !== '' && (
          <button type="button" class="danger" onClick={() => shell.openPanel('remove', 'button.plain')}>
            <Trash2 aria-hidden="true" />
            <span>{t('Delete')}</span>
          </button>
        )}
        <button type="button" class="plain" onClick={shell.closePanel}>
          {t('Cancel')}
        </button>
        <button type="submit" class="primary" disabled={fields.title.trim() === '' || shell.busy}>
          {t('Save')}
        </button>
      </div>
    </form>
  );
}

export function RemoveConfirm() {
  const shell = useShell();
  const { t } = shell;
  const planner = usePlanner();
  const title = useStoreValue(planner.editor, (fields) => fields.title);
  return (
    <div class="remove-confirm">
      <p>
        <span dir="auto">{title}</span>
      </p>
      <div class="actions">
        <button type="button" class="plain" onClick={() => shell.openPanel('edit')}>
          {t('Cancel')}
        </button>
        <button type="button" class="primary delete" disabled={shell.busy} onClick={() => void planner.saveItem(true)}>
          {t('Delete')}
        </button>
      </div>
    </div>
  );
}
